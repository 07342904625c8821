#pragma once

namespace python {

// The runtime looks for class registrations in the folder
// QUENLOW_COM_REGISTRY names, else beside the running executable, which for
// a script is the Python interpreter. Unless the variable is set, this points
// it at the registry of the Quenlow tree the module belongs to: the module
// lies in python/ beside bin/ in a build folder, and beside registry/ once
// installed.
void useRegistryOfThisTree();

} // namespace python
