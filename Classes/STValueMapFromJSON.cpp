#include "STValueMapFromJSON.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "rapidjson/error/en.h"
#include "rapidjson/allocators.h"
#include "rapidjson/reader.h"
#include "rapidjson/stream.h"

namespace {

// The reader's own stack starts at this many bytes, inside a buffer on the call stack (it grows
// into the heap only for longer texts).
const size_t kParseStackCapacity = 1024;
const size_t kParseBufferSize = 2048;
// A builder's stack of members keeps its room between pages up to this many members.
const size_t kKeptMembers = 4096;
// And its copy of the text up to this many bytes.
const size_t kKeptTextBytes = 1 << 20;

// The length of a text up to its first NUL (as the DOM conversion reads texts). Most texts
// are a few bytes: eight are checked at a time, without a library call.
size_t lengthUpToNul(const char* text, size_t length) {
    size_t size = 0;
    for (; size + 8 <= length; size += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + size, sizeof word);
        if (((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0) break;
    }
    while (size < length && text[size] != '\0') ++size;
    return size;
}

// Builds values from the reader's events by the same rules as `convert`. As in rapidjson's own
// document, the members of the open containers wait on one stack and move into their container
// when it closes, so each map and vector is made once at its final size. Containers nested
// `kMaxDepth` deep or more become the empty value and their contents are skipped.
struct ValueBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ValueBuilder> {
    struct Frame {
        size_t first;  // its first member on the stack
        bool isMap;
    };

    engine::Value root;
    // The members of the open containers, innermost last. An object's member is pushed with its
    // name and receives its value next; an array's members have no name.
    std::vector<engine::ValueMap::value_type> members;
    std::vector<Frame> frames;
    int skipped = 0;  // open containers inside a dropped one
    // Set for a recursive parse: a container at the depth limit stops the parse (and sets
    // `stoppedTooDeep`) instead of being dropped, so the call stack stays bounded.
    bool stopWhenTooDeep = false;
    bool stoppedTooDeep = false;

    // The copy of the text being read (read in place, see `parseInto`).
    std::vector<char> text;

    ValueBuilder() {
        // Room for a page's rows without growing while the first ones arrive.
        members.reserve(64);
        frames.reserve(16);
    }

    // Ready for the next text; the stacks keep their room unless a large text made them big.
    void reset(bool stopDeep) {
        root = engine::Value();
        members.clear();
        if (members.capacity() > kKeptMembers) std::vector<engine::ValueMap::value_type>().swap(members);
        if (text.capacity() > kKeptTextBytes) std::vector<char>().swap(text);
        frames.clear();
        skipped = 0;
        stopWhenTooDeep = stopDeep;
        stoppedTooDeep = false;
    }

    // The next value of the innermost open container, made in place from `args`.
    template <class... Args>
    void place(Args&&... args) {
        static_assert(std::is_nothrow_constructible<engine::Value, Args...>::value, "made in place without a fallback");
        if (frames.empty()) {
            root = engine::Value(std::forward<Args>(args)...);
        } else if (frames.back().isMap) {
            // The member its name made holds the empty value, which owns nothing.
            engine::Value* slot = &members.back().second;
            slot->~Value();
            new (slot) engine::Value(std::forward<Args>(args)...);
        } else {
            members.emplace_back(std::piecewise_construct, std::tuple<>(), std::forward_as_tuple(std::forward<Args>(args)...));
        }
    }
    template <class... Args>
    bool add(Args&&... args) {
        if (skipped == 0) place(std::forward<Args>(args)...);
        return true;
    }
    bool open(bool isMap) {
        if (skipped > 0 || static_cast<int>(frames.size()) >= STValueMapFromJSON::kMaxDepth) {
            if (stopWhenTooDeep) {
                stoppedTooDeep = true;
                return false;
            }
            if (skipped++ == 0) {
                engine::log("json: nesting deeper than %i levels is dropped", STValueMapFromJSON::kMaxDepth);
                place();
            }
            return true;
        }
        frames.push_back(Frame{members.size(), isMap});
        return true;
    }
    bool close() {
        if (skipped > 0) {
            --skipped;
            return true;
        }
        const Frame frame = frames.back();
        frames.pop_back();
        const auto first = members.begin() + static_cast<std::ptrdiff_t>(frame.first);
        engine::Value container;
        if (frame.isMap) {
            // The map and its members in one allocation.
            container = engine::Value::mapWithRoom(static_cast<size_t>(members.end() - first));
            engine::ValueMap& map = container.asValueMap();
            // A repeated name keeps its last value.
            for (auto member = first; member != members.end(); ++member) {
                map.insert_or_assign(std::move(member->first), std::move(member->second));
            }
        } else {
            engine::ValueVector vector;
            vector.reserve(static_cast<size_t>(members.end() - first));
            for (auto member = first; member != members.end(); ++member) vector.push_back(std::move(member->second));
            container = engine::Value(std::move(vector));
        }
        members.erase(first, members.end());
        place(std::move(container));
        return true;
    }

    bool Null() { return add(); }
    bool Bool(bool b) { return add(b); }
    bool Int(int i) { return add(i); }
    bool Uint(unsigned u) {
        if (u <= static_cast<unsigned int>(INT_MAX)) return add(static_cast<int>(u));
        return add(static_cast<double>(u));
    }
    bool Int64(int64_t i) { return add(static_cast<double>(i)); }
    bool Uint64(uint64_t u) { return add(static_cast<double>(u)); }
    bool Double(double d) { return add(d); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return skipped > 0 || add(engine::Value(text, lengthUpToNul(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (skipped == 0) {
            members.emplace_back(std::piecewise_construct, std::forward_as_tuple(text, lengthUpToNul(text, length)), std::tuple<>());
        }
        return true;
    }
    bool StartObject() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(false); }
    bool EndArray(rapidjson::SizeType) { return close(); }
};

}  // namespace

const int STValueMapFromJSON::kMaxDepth = 512;

engine::Value STValueMapFromJSON::parseValueFromJsonValue(const rapidjson::Value& value) { return convert(value, 0); }

namespace {

// The bytes of a byte order mark that the DOM parser (reading a text of known length, as every
// caller in the game does) drops before the JSON: EF, then BB, then BF, each on its own when it
// is next. A text that starts with only part of the mark thus reads the same both ways.
size_t byteOrderMarkBytes(const std::string& json) {
    static const unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    size_t skipped = 0;
    for (const unsigned char markByte : kMark) {
        if (skipped < json.size() && static_cast<unsigned char>(json[skipped]) == markByte) ++skipped;
    }
    return skipped;
}

// The text is read in place from a copy, so that the reader hands over each string where it
// lies instead of gathering it byte by byte on its stack first. As the DOM parser does, the
// byte order mark's bytes are dropped and the text ends at its end or at a NUL byte.
template <unsigned flags>
rapidjson::ParseResult parseInto(const std::string& json, ValueBuilder& builder) {
    alignas(std::max_align_t) char buffer[kParseBufferSize];
    rapidjson::MemoryPoolAllocator<> stackMemory(buffer, sizeof buffer);
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>> reader(&stackMemory,
                                                                                                   kParseStackCapacity);
    const size_t skipped = byteOrderMarkBytes(json);
    std::vector<char>& text = builder.text;
    text.assign(json.begin() + static_cast<std::ptrdiff_t>(skipped), json.end());
    text.push_back('\0');
    rapidjson::InsituStringStream bytes(text.data());
    return reader.Parse<flags | rapidjson::kParseInsituFlag>(bytes, builder);
}

}  // namespace

engine::ValueMap STValueMapFromJSON::getValueMapFromJsonString(const std::string& json) {
    // The reader's events build the values directly: no document is built only to be walked
    // and thrown away. The recursive reader is the faster one; its depth is bounded by the
    // builder, and a text nested deeper than the limit is read again by the iterative reader,
    // which keeps nesting off the call stack and lets the builder drop what lies too deep.
    // Each thread keeps its builder, so the members' stack is not grown again for every page.
    thread_local ValueBuilder builder;
    builder.reset(true);
    rapidjson::ParseResult result = parseInto<rapidjson::kParseNoFlags>(json, builder);
    if (result.IsError() && builder.stoppedTooDeep) {
        builder.reset(false);
        result = parseInto<rapidjson::kParseIterativeFlag>(json, builder);
    }
    engine::ValueMap map;
    if (result.IsError()) {
        engine::log("GetParseError: %s\n", rapidjson::GetParseError_En(result.Code()));
    } else if (builder.root.getType() == engine::Value::Type::MAP) {
        map = std::move(builder.root.asValueMap());
    }
    // Nothing of this text stays behind in the thread's builder.
    builder.reset(false);
    return map;
}

engine::ValueMap STValueMapFromJSON::getValueMapFromJsonFile(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(path);
    std::string text = fullPath.empty() ? std::string() : files->getStringFromFile(fullPath);
    return getValueMapFromJsonString(text);
}

engine::Value STValueMapFromJSON::convert(const rapidjson::Value& value, int depth) {
    if (value.IsFalse()) return engine::Value(false);
    if (value.IsTrue()) return engine::Value(true);
    if (value.IsString()) return engine::Value(std::string(value.GetString()));  // stops at a NUL
    if (value.IsNumber()) {
        if (value.IsDouble()) return engine::Value(value.GetDouble());
        if (value.IsUint()) {
            unsigned int u = value.GetUint();
            if (u <= static_cast<unsigned int>(INT_MAX)) return engine::Value(static_cast<int>(u));
            return engine::Value(static_cast<double>(u));
        }
        if (value.IsInt()) return engine::Value(value.GetInt());
        if (value.IsInt64()) return engine::Value(static_cast<double>(value.GetInt64()));
        if (value.IsUint64()) return engine::Value(static_cast<double>(value.GetUint64()));
        return engine::Value(value.GetDouble());
    }
    if (value.IsObject() || value.IsArray()) {
        if (depth >= kMaxDepth) {
            engine::log("json: nesting deeper than %i levels is dropped", kMaxDepth);
            return engine::Value();
        }
        if (value.IsObject()) {
            engine::ValueMap map;
            map.reserve(value.MemberCount());
            for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
                // A repeated name keeps its last value.
                map.insert_or_assign(std::string(member->name.GetString()), convert(member->value, depth + 1));
            }
            return engine::Value(std::move(map));
        }
        engine::ValueVector vector;
        vector.reserve(value.Size());
        for (const auto& element : value.GetArray()) vector.push_back(convert(element, depth + 1));
        return engine::Value(std::move(vector));
    }
    return engine::Value();
}
