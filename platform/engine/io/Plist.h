#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace engine {

/// The Apple XML property-list codec used by FileUtils and UserDefault.
/// dict ↔ MAP, array ↔ VECTOR, string ↔ STRING, integer ↔ INTEGER (DOUBLE beyond 32 bits),
/// real ↔ DOUBLE (FLOAT is written as real), true/false ↔ BOOLEAN.
class Plist {
public:
    /// Dicts and arrays nest fewer than this many levels (the root is level 0). The reader
    /// refuses a deeper file; the writer leaves out a dict or array that would sit this deep
    /// (one log line), so everything it writes reads back.
    static constexpr int kMaxDepth = 64;

    /// Parses a whole property list into `root` (a MAP or a VECTOR); false with a reason in
    /// `error` when the text is not a well-formed property list. `root` is untouched on failure.
    static bool parse(const char* data, std::size_t size, Value& root, std::string& error);

    /// The property-list text of `root` (a map or vector; anything else is wrapped as is):
    /// dict keys sorted, NONE values skipped, reals in the shortest form that reads back exactly.
    /// NULs are left out of texts and keys (XML cannot hold them); of keys that are then equal
    /// the first in sorted order is kept.
    static std::string write(const Value& root);

    /// Turns `value` into what writing it with `write` and reading the text back with `parse`
    /// gives, without writing it: NONE members and elements left out, a dict or array that
    /// would sit kMaxDepth deep left out, NULs taken out of texts and keys (of keys that then
    /// become equal, the one `write` keeps stays), a FLOAT as the DOUBLE its text reads as. What
    /// was written can so be kept in memory exactly as the file holds it.
    static void keepAsWritten(Value& value);
};

}  // namespace engine
