/*
 * Turns XML property lists into Value trees and back, and can reshape a tree in memory into what
 * writing and reading it would give. Reading lets tinyxml2 build a document, which a recursive
 * converter then walks. Writing walks the tree through a printer whose escaping is chosen to
 * survive that parser. The reshaping pass repeats the writer's rules on what is dropped, renamed
 * or retyped, so a change to one needs the same change in the other. One depth count, zero at the
 * root, limits nesting in all three.
 */
#include "engine/io/Plist.h"

#include <tinyxml2.h>

#include "engine/base/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace engine {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLPrinter;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Null counts as empty text because GetText returns null for an element without text; the number
// parsers then refuse the empty string. For a space, "42" and a newline, begin stops at 1 and end
// at 3, which leaves "42".
std::string trimmed(const char* text) {
    if (!text) return "";
    std::string s(text);
    size_t begin = 0;
    while (begin < s.size() && isSpace(s[begin])) ++begin;
    size_t end = s.size();
    while (end > begin && isSpace(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

bool parseInteger(const std::string& text, Value& out) {
    // strtoll stops at the terminator of an empty string and returns 0, so without this test the
    // end check below would accept it as the number 0.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success. A leftover ERANGE would
    // turn a small integer into a real.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    // 2147483647 stays an integer while 2147483648 becomes a real. Past the range of long long,
    // strtoll returns a clamped value, so the real is parsed from the text again and not converted
    // from v.
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
        // Beyond the engine's 32-bit integer: keep the magnitude as a real instead of wrapping.
        double d = std::strtod(text.c_str(), &end);
        if (*end != '\0') return false;
        out = Value(d);
        return true;
    }
    out = Value(static_cast<int>(v));
    return true;
}

bool parseReal(const std::string& text, Value& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0') return false;
    out = Value(v);
    return true;
}

// Converts one value element; false with a reason on anything that is not a plist value.
// `depth` counts the dicts and arrays around the element.
bool readValue(const XMLElement* element, Value& out, std::string& error, int depth) {
    const char* name = element->Name();
    // The test comes before any child is read, which bounds the recursion. If the limit were 3,
    // containers at depths 0, 1 and 2 would pass and one at depth 3 would fail, while a plain
    // value at depth 3 would still be read.
    const bool container = std::strcmp(name, "dict") == 0 || std::strcmp(name, "array") == 0;
    if (container && depth >= Plist::kMaxDepth) {
        error = "nesting deeper than " + std::to_string(Plist::kMaxDepth) + " levels";
        return false;
    }
    if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        const XMLElement* child = element->FirstChildElement();
        // Children are taken in pairs, a key and the element after it, so each round moves on by
        // two siblings. Two keys in a row fail too: the second is read as a value and refused as
        // an unknown element.
        while (child) {
            if (std::strcmp(child->Name(), "key") != 0) {
                error = std::string("expected <key> in <dict>, found <") + child->Name() + ">";
                return false;
            }
            std::string key = child->GetText() ? child->GetText() : "";
            const XMLElement* valueElement = child->NextSiblingElement();
            if (!valueElement) {
                error = "key \"" + key + "\" has no value";
                return false;
            }
            Value value;
            if (!readValue(valueElement, value, error, depth + 1)) return false;
            // A repeated key overwrites the earlier value, so the last one in the document wins.
            map[key] = std::move(value);
            child = valueElement->NextSiblingElement();
        }
        out = Value(std::move(map));
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector vector;
        for (const XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            Value value;
            if (!readValue(child, value, error, depth + 1)) return false;
            vector.push_back(std::move(value));
        }
        out = Value(std::move(vector));
        return true;
    }
    if (std::strcmp(name, "string") == 0) {
        // Strings keep their surrounding whitespace, unlike the numbers below, and an element
        // without text gives an empty string.
        out = Value(element->GetText() ? element->GetText() : "");
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        if (parseInteger(trimmed(element->GetText()), out)) return true;
        error = "bad <integer> \"" + trimmed(element->GetText()) + "\"";
        return false;
    }
    if (std::strcmp(name, "real") == 0) {
        if (parseReal(trimmed(element->GetText()), out)) return true;
        error = "bad <real> \"" + trimmed(element->GetText()) + "\"";
        return false;
    }
    if (std::strcmp(name, "true") == 0) {
        out = Value(true);
        return true;
    }
    if (std::strcmp(name, "false") == 0) {
        out = Value(false);
        return true;
    }
    error = std::string("unknown element <") + name + ">";
    return false;
}

// tinyxml2's printer escapes only the five entities, but its parser drops text that is all
// whitespace and turns a raw CR into LF. Writing those characters as references keeps them.
// XML has no way to hold a NUL character (not even as a reference), and one raw NUL would make
// the whole file unreadable, so NULs are left out.
class PlistPrinter : public XMLPrinter {
public:
    // Must be called between OpenElement and CloseElement, since it writes the content of the
    // element that is open.
    void pushExactText(const std::string& text) {
        PushText("");  // closes the open tag and keeps the closing tag on the same line
        // The parser's idea of whitespace is isspace(), form feed and vertical tab included.
        bool allWhitespace = std::all_of(text.begin(), text.end(), [](char c) {
            // The cast matters because isspace is undefined for negative values, which the bytes
            // of UTF-8 text can be where char is signed. NUL counts as whitespace here because it
            // is dropped later: a space, a NUL and a space end up as two spaces, which the parser
            // would discard if they were written plainly.
            return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\0';
        });
        std::string out;
        out.reserve(text.size() + 16);
        for (char c : text) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                case '\r': out += "&#13;"; break;
                case ' ': out += allWhitespace ? "&#32;" : " "; break;
                case '\t': out += allWhitespace ? "&#9;" : "\t"; break;
                case '\n': out += allWhitespace ? "&#10;" : "\n"; break;
                case '\f': out += allWhitespace ? "&#12;" : "\f"; break;
                case '\v': out += allWhitespace ? "&#11;" : "\v"; break;
                case '\0': break;
                default: out += c; break;
            }
        }
        // The text is already escaped, so it goes out raw; PushText would escape the ampersands a
        // second time. Write is a protected member of XMLPrinter, hence the subclass.
        Write(out.c_str(), out.size());
    }
};

// Declared early because maps and values write each other. `flattened` is only ever set to true on
// the way down, so one flag serves the whole tree.
void writeValue(PlistPrinter& printer, const Value& value, int depth, bool& flattened);

// Must drop the same characters as `pushExactText`, or kept keys and strings would differ from
// those in the file.
std::string withoutNul(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\0') out += c;
    }
    return out;
}

void writeText(PlistPrinter& printer, const char* element, const std::string& text) {
    printer.OpenElement(element);
    printer.pushExactText(text);
    printer.CloseElement();
}

// A dict or array that would sit kMaxDepth containers deep is one the reader refuses.
bool tooDeep(const Value& value, int depth) {
    // `depth` is that of the value itself, so callers testing a member pass their own depth plus
    // one. Plain values are accepted at any depth.
    return (value.getType() == Value::Type::MAP || value.getType() == Value::Type::VECTOR) &&
           depth >= Plist::kMaxDepth;
}

void writeMap(PlistPrinter& printer, const ValueMap& map, int depth, bool& flattened) {
    printer.OpenElement("dict");
    {
        std::vector<const ValueMap::value_type*> entries;
        entries.reserve(map.size());
        for (const auto& entry : map) {
            // Key and value are left out together, because a key without its value would make the
            // reader take the next key as the value. Entries dropped here do not reserve their key
            // either, so a NUL-bearing key may still take that name.
            if (entry.second.isNull()) continue;
            if (tooDeep(entry.second, depth + 1)) {
                flattened = true;
                continue;
            }
            entries.push_back(&entry);
        }
        // Sorting pointers avoids copying values and makes equal maps give equal text. The order
        // is by character, so "item10" comes before "item2".
        std::sort(entries.begin(), entries.end(),
                  [](const auto* a, const auto* b) { return a->first < b->first; });
        // A key that holds a NUL is written without it. Should it then equal another key, the
        // reader would keep only one of them: a key without NUL always wins, and of keys that
        // become equal the first in sorted order.
        std::set<std::string> taken;
        // All plain keys are reserved before anything is written, because a key with a leading NUL
        // sorts ahead of its plain twin and would otherwise claim the name first.
        for (const auto* entry : entries) {
            if (entry->first.find('\0') == std::string::npos) taken.insert(entry->first);
        }
        for (const auto* entry : entries) {
            std::string key = entry->first;
            if (key.find('\0') != std::string::npos) {
                key = withoutNul(key);
                if (!taken.insert(key).second) continue;
            }
            writeText(printer, "key", key);
            writeValue(printer, entry->second, depth + 1, flattened);
        }
    }
    printer.CloseElement();
}

void writeValue(PlistPrinter& printer, const Value& value, int depth, bool& flattened) {
    switch (value.getType()) {
        // Nothing is written for NONE, so an array of 1, NONE and 2 reads back as two items, with
        // 2 at index 1.
        case Value::Type::NONE: break;
        case Value::Type::INTEGER: writeText(printer, "integer", value.asString()); break;
        // Both types share one element and the reader makes a DOUBLE of it, which is why
        // `keepValueAsWritten` converts FLOAT.
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE: writeText(printer, "real", value.asString()); break;
        case Value::Type::BOOLEAN:
            printer.OpenElement(value.asBool() ? "true" : "false");
            printer.CloseElement();
            break;
        case Value::Type::STRING: writeText(printer, "string", value.asString()); break;
        case Value::Type::VECTOR:
            printer.OpenElement("array");
            for (const Value& item : value.asValueVector()) {
                if (tooDeep(item, depth + 1)) {
                    flattened = true;
                    continue;
                }
                writeValue(printer, item, depth + 1, flattened);
            }
            printer.CloseElement();
            break;
        case Value::Type::MAP: writeMap(printer, value.asValueMap(), depth, flattened); break;
    }
}

void keepValueAsWritten(Value& value, int depth);

// The members of a dict as `writeMap` writes them: no NONE value, nothing too deep, and the
// key that `writeMap` keeps of keys that are equal without their NULs.
void keepMapAsWritten(ValueMap& map, int depth) {
    // Stays false for a map without such keys, which then skips the renaming below.
    bool nulKeys = false;
    for (auto member = map.begin(); member != map.end();) {
        if (member->second.isNull() || tooDeep(member->second, depth + 1)) {
            member = map.erase(member);
            continue;
        }
        nulKeys = nulKeys || member->first.find('\0') != std::string::npos;
        ++member;
    }
    if (nulKeys) {
        std::set<std::string> taken;
        std::vector<std::string> withNul;
        for (const auto& member : map) {
            if (member.first.find('\0') == std::string::npos) {
                taken.insert(member.first);
            } else {
                withNul.push_back(member.first);
            }
        }
        // The same order as in `writeMap` decides which key survives. With a NUL before "a"
        // holding 1 and a NUL after "a" holding 2, the first sorts lower, so "a" keeps 1 and the
        // other entry is erased.
        std::sort(withNul.begin(), withNul.end());
        std::vector<ValueMap::value_type> renamed;
        for (const std::string& key : withNul) {
            auto member = map.find(key);
            std::string bare = withoutNul(key);
            // The value is moved out before the erase below destroys its entry.
            if (taken.insert(bare).second) renamed.emplace_back(std::move(bare), std::move(member->second));
            map.erase(member);
        }
        // No insert can collide, since `taken` let each bare name through once and already held
        // the plain keys.
        for (auto& member : renamed) map.insert(std::move(member));
    }
    for (auto& member : map) keepValueAsWritten(member.second, depth + 1);
}

void keepValueAsWritten(Value& value, int depth) {
    switch (value.getType()) {
        // Goes through the written text instead of a cast, because the double nearest to that text
        // can differ from the widened float.
        case Value::Type::FLOAT: value = Value(std::strtod(value.asString().c_str(), nullptr)); break;
        case Value::Type::STRING: {
            const std::string text = value.asString();
            if (text.find('\0') != std::string::npos) value = Value(withoutNul(text));
            break;
        }
        case Value::Type::VECTOR: {
            ValueVector& items = value.asValueVector();
            // Unwanted items go before the recursion, and the rest keep their order and close up
            // as they do in the file.
            items.erase(std::remove_if(items.begin(), items.end(),
                                       [depth](const Value& item) { return item.isNull() || tooDeep(item, depth + 1); }),
                        items.end());
            for (Value& item : items) keepValueAsWritten(item, depth + 1);
            break;
        }
        case Value::Type::MAP: keepMapAsWritten(value.asValueMap(), depth); break;
        default: break;
    }
}

}  // namespace

// Starts at depth 0 like `parse` and `write`; another start would cut the tree at a different
// level than the file.
void Plist::keepAsWritten(Value& value) { keepValueAsWritten(value, 0); }

// `root` is assigned only on success, and each failure sets `error`. The size is passed on to the
// parser, so the data needs no terminator.
bool Plist::parse(const char* data, std::size_t size, Value& root, std::string& error) {
    if (!data || size == 0) {
        error = "empty file";
        return false;
    }
    // The first argument turns on entity decoding, which restores the references written by
    // `pushExactText`. Preserving whitespace keeps the spaces around and inside strings.
    XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        error = document.ErrorStr() ? document.ErrorStr() : "malformed XML";
        return false;
    }
    const XMLElement* top = document.RootElement();
    if (!top) {
        error = "no root element";
        return false;
    }
    // The wrapper is optional: a document whose root is directly a dict or another value element
    // is read as well.
    if (std::strcmp(top->Name(), "plist") == 0) {
        top = top->FirstChildElement();
        if (!top) {
            error = "empty <plist>";
            return false;
        }
        if (top->NextSiblingElement()) {
            error = "more than one value in <plist>";
            return false;
        }
    }
    Value value;
    if (!readValue(top, value, error, 0)) return false;
    root = std::move(value);
    return true;
}

std::string Plist::write(const Value& root) {
    PlistPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    // XMLPrinter has no call of its own for a document type, and PushUnknown adds the marks around
    // this text.
    printer.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    // Has to follow OpenElement directly, while the tag can still take attributes.
    printer.PushAttribute("version", "1.0");
    bool flattened = false;
    writeValue(printer, root, 0, flattened);
    // One line is logged per write, however many containers were dropped, and the rest of the text
    // is still returned.
    if (flattened) log("Plist: content nested %d or more levels deep left out", kMaxDepth);
    printer.CloseElement();
    // CStrSize counts the terminating NUL, which must not become part of the string. The test for
    // zero keeps the subtraction from wrapping around.
    return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

}  // namespace engine
