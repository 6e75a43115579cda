#include "engine/io/Plist.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLPrinter;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') return false;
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
bool readValue(const XMLElement* element, Value& out, std::string& error) {
    const char* name = element->Name();
    if (std::strcmp(name, "dict") == 0) {
        ValueMap map;
        const XMLElement* child = element->FirstChildElement();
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
            if (!readValue(valueElement, value, error)) return false;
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
            if (!readValue(child, value, error)) return false;
            vector.push_back(std::move(value));
        }
        out = Value(std::move(vector));
        return true;
    }
    if (std::strcmp(name, "string") == 0) {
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
    void pushExactText(const std::string& text) {
        PushText("");  // closes the open tag and keeps the closing tag on the same line
        bool allWhitespace =
            std::all_of(text.begin(), text.end(), [](char c) { return isSpace(c) || c == '\0'; });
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
                case '\0': break;
                default: out += c; break;
            }
        }
        Write(out.c_str(), out.size());
    }
};

void writeValue(PlistPrinter& printer, const Value& value);

void writeText(PlistPrinter& printer, const char* element, const std::string& text) {
    printer.OpenElement(element);
    printer.pushExactText(text);
    printer.CloseElement();
}

void writeMap(PlistPrinter& printer, const ValueMap& map) {
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) {
        if (!entry.second.isNull()) entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    printer.OpenElement("dict");
    for (const auto* entry : entries) {
        writeText(printer, "key", entry->first);
        writeValue(printer, entry->second);
    }
    printer.CloseElement();
}

void writeValue(PlistPrinter& printer, const Value& value) {
    switch (value.getType()) {
        case Value::Type::NONE: break;
        case Value::Type::INTEGER: writeText(printer, "integer", value.asString()); break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE: writeText(printer, "real", value.asString()); break;
        case Value::Type::BOOLEAN:
            printer.OpenElement(value.asBool() ? "true" : "false");
            printer.CloseElement();
            break;
        case Value::Type::STRING: writeText(printer, "string", value.asString()); break;
        case Value::Type::VECTOR:
            printer.OpenElement("array");
            for (const Value& item : value.asValueVector()) writeValue(printer, item);
            printer.CloseElement();
            break;
        case Value::Type::MAP: writeMap(printer, value.asValueMap()); break;
    }
}

}  // namespace

bool Plist::parse(const char* data, std::size_t size, Value& root, std::string& error) {
    if (!data || size == 0) {
        error = "empty file";
        return false;
    }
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
    if (!readValue(top, value, error)) return false;
    root = std::move(value);
    return true;
}

std::string Plist::write(const Value& root) {
    PlistPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    writeValue(printer, root);
    printer.CloseElement();
    return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

}  // namespace engine
