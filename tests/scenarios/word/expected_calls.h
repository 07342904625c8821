#pragma once

// The calls each Word scenario's Part lists, in the recording Word's
// journal form (recording_word.h), written from the Parts' tables.

#include <string>
#include <vector>

namespace scenariostest {

using Calls = std::vector<std::string>;

inline void append(Calls& calls, const Calls& more) {
    calls.insert(calls.end(), more.begin(), more.end());
}

inline const std::string visibleTrue = "_Application.Visible put(Bool:-1)";
inline const std::string omitted = "&Error:80020004";

// OpenSampleDocument: Visible, Documents, Open with its fifteen values by
// reference, ActiveDocument.
inline Calls openSampleDocumentCalls(const std::string& path) {
    return {
        visibleTrue,
        "_Application.Documents get()",
        "Documents.Open method(&BStr:" + path +
            ", &Bool:0, &Bool:0, &Bool:0, &BStr:, &BStr:, &Bool:0, &BStr:, &BStr:, &I4:0,"
            " &Empty, &Empty, &Empty, &Empty, &Empty)",
        "_Application.ActiveDocument get()",
    };
}

// One window of ScanForWord, and its start.
inline Calls windowCalls(int start) {
    const std::string bounds = std::to_string(start) + "," + std::to_string(start + 7);
    return {
        "_Document.Range method(&I4:" + std::to_string(start) + ", &I4:" + std::to_string(start + 7) + ")",
        "Range(" + bounds + ").Text get()",
    };
}

// ScanForWord over a text of `length` code units.
inline Calls scanCalls(int length) {
    Calls calls = {"_Document.Range method(" + omitted + ", " + omitted + ")", "Range(whole).Text get()"};
    for (int start = 0; start <= length - 8; ++start)
        append(calls, windowCalls(start));
    return calls;
}

// The Range over the found bounds, selected: integers, or two empty values.
inline Calls selectFoundCalls(int foundStart) {
    if (foundStart < 0)
        return {"_Document.Range method(&Empty, &Empty)", "Range(empty).Select method()"};
    const std::string start = std::to_string(foundStart);
    const std::string end = std::to_string(foundStart + 7);
    return {"_Document.Range method(&I4:" + start + ", &I4:" + end + ")",
            "Range(" + start + "," + end + ").Select method()"};
}

// A call by name: the lookup, then the call.
inline Calls byName(const std::string& lookup, const std::string& call) {
    return {"lookup " + lookup, call};
}

} // namespace scenariostest
