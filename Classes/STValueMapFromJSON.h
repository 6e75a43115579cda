#pragma once

#include <string>

#include "engine/base/Value.h"
#include "rapidjson/document.h"
#include "rapidjson/error/error.h"

/// Converts JSON parsed by rapidjson's DOM parser into the engine's values: null gives the
/// empty value, booleans flags, texts texts (up to their first NUL), numbers with a fraction
/// or exponent doubles, integral numbers within the signed 32-bit range integers and any other
/// integral number a double, arrays vectors and objects maps (a later duplicate member wins).
/// Stateless and thread-safe: the list workers call it off the main thread.
class STValueMapFromJSON {
public:
    /// Nesting deeper than this converts to the empty value (one log line), so a hostile
    /// answer cannot exhaust the stack.
    static const int kMaxDepth;

    /// One JSON value, converted recursively by the rules above.
    static engine::Value parseValueFromJsonValue(const rapidjson::Value& value);
    /// Parses `json` into `root` (any JSON value) by the rules above, the reader's events making
    /// the values without a document built first; a leading byte order mark, or what there is
    /// of one, is skipped and a NUL byte ends the text, as rapidjson's document parser does with
    /// a text and its length. False (with rapidjson's reason in `error` when given, `root` the
    /// empty value, nothing logged) when the text is no JSON. The nesting limit counts from
    /// `outerLevels` levels down, so the values found there (a list page's entries sit two
    /// levels down) convert as parseValueFromJsonValue converts each of them.
    static bool getValueFromJsonString(const std::string& json, engine::Value& root, int outerLevels = 0,
                                       rapidjson::ParseErrorCode* error = nullptr);
    /// Parses `json` and returns its root object as a map; an empty map (and the log line
    /// "GetParseError: <reason>") on a parse error, an empty map when the root is no object.
    static engine::ValueMap getValueMapFromJsonString(const std::string& json);
    /// Reads the file through the engine's search paths (a missing file reads as "") and
    /// converts it as `getValueMapFromJsonString`.
    static engine::ValueMap getValueMapFromJsonFile(const std::string& path);

private:
    static engine::Value convert(const rapidjson::Value& value, int depth);
};
