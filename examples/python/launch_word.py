"""Launch Word: connects to the running Word, or starts one, and shows it."""

from quenlow_samples import word

application = word()
print(f"{application.Name} is running, visible: {application.Visible}")
