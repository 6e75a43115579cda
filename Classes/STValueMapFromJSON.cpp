#include "STValueMapFromJSON.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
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
// A container starts with room for at most this many members or elements (more grow it).
const size_t kGuessedMembers = 64;
const size_t kGuessedElements = 65536;
// A thread's builder keeps its copy of the text between texts up to this many bytes.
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

// Builds values from the reader's events by the same rules as `convert`. Each map and vector
// is made where it belongs as soon as it opens, and its members are made in it as they come:
// nothing waits on a stack to be moved again. A container starts with room for as many members
// as the last one of its kind at its depth closed with (the rows of a list page share one
// shape), so most are made once at their final size. Containers nested `maxDepth` deep or more
// become the empty value and their contents are skipped.
struct ValueBuilder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ValueBuilder> {
    struct Frame {
        // The open container: a map or a vector.
        engine::ValueMap* map;
        engine::ValueVector* vector;
        // A map's member whose name came last: its value comes next.
        engine::Value* pending;
    };

    engine::Value root;
    std::vector<Frame> frames;
    // By depth: the member counts the last map and the last vector closed with.
    std::vector<uint32_t> lastMapSize;
    std::vector<uint32_t> lastVectorSize;
    int skipped = 0;  // open containers inside a dropped one
    // Set for a recursive parse: a container at the depth limit stops the parse (and sets
    // `stoppedTooDeep`) instead of being dropped, so the call stack stays bounded.
    bool stopWhenTooDeep = false;
    bool stoppedTooDeep = false;
    // Containers opened this many levels deep or more are too deep.
    size_t maxDepth = static_cast<size_t>(STValueMapFromJSON::kMaxDepth);

    // The copy of a text read from a constant string (read in place, see `parseCopy`).
    std::vector<char> text;
    // False when the text holds no "\u0000", the only way a NUL gets into one of its texts.
    bool nulPossible = true;

    ValueBuilder() { frames.reserve(16); }

    // Ready for the next text; the sizes seen are kept (the next page likely has the same shape).
    void reset(bool stopDeep, int outerLevels = 0) {
        root = engine::Value();
        if (text.capacity() > kKeptTextBytes) std::vector<char>().swap(text);
        frames.clear();
        skipped = 0;
        stopWhenTooDeep = stopDeep;
        stoppedTooDeep = false;
        nulPossible = true;
        maxDepth = static_cast<size_t>(STValueMapFromJSON::kMaxDepth + (outerLevels > 0 ? outerLevels : 0));
    }

    // Where the next value goes: the root, the member named last, or a new element at the end.
    engine::Value* slot() {
        if (frames.empty()) return &root;
        Frame& frame = frames.back();
        if (frame.map) return frame.pending;
        frame.vector->emplace_back();
        return &frame.vector->back();
    }

    // The next value, made in place from `args` (a repeated name's earlier value goes).
    template <class... Args>
    bool add(Args&&... args) {
        static_assert(std::is_nothrow_constructible<engine::Value, Args...>::value, "made in place without a fallback");
        if (skipped > 0) return true;
        engine::Value* target = slot();
        target->~Value();
        new (target) engine::Value(std::forward<Args>(args)...);
        return true;
    }

    static size_t roomFor(const std::vector<uint32_t>& sizes, size_t depth, size_t cap) {
        return depth < sizes.size() ? std::min<size_t>(sizes[depth], cap) : 0;
    }

    bool open(bool isMap) {
        if (skipped > 0 || frames.size() >= maxDepth) {
            if (stopWhenTooDeep) {
                stoppedTooDeep = true;
                return false;
            }
            if (skipped == 0) {
                engine::log("json: nesting deeper than %i levels is dropped", STValueMapFromJSON::kMaxDepth);
                add();
            }
            ++skipped;
            return true;
        }
        const size_t depth = frames.size();
        engine::Value* target = slot();
        if (isMap) {
            *target = engine::Value::mapWithRoom(roomFor(lastMapSize, depth, kGuessedMembers));
            frames.push_back(Frame{&target->asValueMap(), nullptr, nullptr});
        } else {
            *target = engine::Value(engine::ValueVector());
            engine::ValueVector& vector = target->asValueVector();
            vector.reserve(roomFor(lastVectorSize, depth, kGuessedElements));
            frames.push_back(Frame{nullptr, &vector, nullptr});
        }
        return true;
    }
    bool close() {
        if (skipped > 0) {
            --skipped;
            return true;
        }
        const Frame frame = frames.back();
        frames.pop_back();
        const size_t depth = frames.size();
        std::vector<uint32_t>& sizes = frame.map ? lastMapSize : lastVectorSize;
        if (sizes.size() <= depth) sizes.resize(depth + 1, 0);
        sizes[depth] = static_cast<uint32_t>(frame.map ? frame.map->size() : frame.vector->size());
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
    // The length of a text just read, up to its first NUL.
    size_t textLength(const char* text, rapidjson::SizeType length) const {
        return nulPossible ? lengthUpToNul(text, length) : length;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return skipped > 0 || add(engine::Value(text, textLength(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (skipped == 0) {
            // A repeated name keeps its place; its value is replaced by the one that follows.
            Frame& frame = frames.back();
            frame.pending = &frame.map->try_emplace(std::string_view(text, textLength(text, length))).first->second;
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

// Whether the text holds "\u0000" (or something that may read as it): without one, no text
// read from it can hold a NUL (a raw NUL byte ends the text), and no text needs searching.
// Backslashes are few in JSON, so looking at each is quick.
bool mayHoldNulEscape(const char* text, size_t size) {
    const char* const end = text + size;
    for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, '\\', static_cast<size_t>(end - at))));
         ++at) {
        if (end - at >= 6 && std::memcmp(at, "\\u0000", 6) == 0) return true;
    }
    return false;
}

// The bytes of a byte order mark at the start of `json` that rapidjson's document parser skips
// when given a text and its length: each of 0xEF, 0xBB and 0xBF in turn, when it comes next.
size_t byteOrderMarkBytes(const std::string& json) {
    size_t skipped = 0;
    for (unsigned char mark : {0xEFu, 0xBBu, 0xBFu}) {
        if (skipped < json.size() && static_cast<unsigned char>(json[skipped]) == mark) ++skipped;
    }
    return skipped;
}

// Reads the text at `text` (ending in a NUL) in place: the reader hands over each string where
// it lies instead of gathering it byte by byte on its stack first, and the text is overwritten.
// As the DOM parser does, the text ends at a NUL byte.
template <unsigned flags>
rapidjson::ParseResult parseInPlace(char* text, ValueBuilder& builder) {
    alignas(std::max_align_t) char buffer[kParseBufferSize];
    rapidjson::MemoryPoolAllocator<> stackMemory(buffer, sizeof buffer);
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>> reader(&stackMemory,
                                                                                                   kParseStackCapacity);
    rapidjson::InsituStringStream bytes(text);
    return reader.Parse<flags | rapidjson::kParseInsituFlag>(bytes, builder);
}

// Reads a copy of `json`, a leading byte order mark (or what there is of one) skipped.
template <unsigned flags>
rapidjson::ParseResult parseCopy(const std::string& json, ValueBuilder& builder) {
    const size_t skipped = byteOrderMarkBytes(json);
    std::vector<char>& text = builder.text;
    text.assign(json.begin() + static_cast<std::ptrdiff_t>(skipped), json.end());
    text.push_back('\0');
    builder.nulPossible = mayHoldNulEscape(text.data(), text.size() - 1);
    return parseInPlace<flags>(text.data(), builder);
}

// Hands the built root over (the empty value after an error) and readies the builder.
bool finish(ValueBuilder& builder, const rapidjson::ParseResult& result, engine::Value& root,
            rapidjson::ParseErrorCode* error) {
    if (error) *error = result.Code();
    root = result.IsError() ? engine::Value() : std::move(builder.root);
    // Nothing of this text stays behind in the thread's builder.
    builder.reset(false);
    return !result.IsError();
}

// Each thread keeps its builder, so the sizes of the containers it made carry over.
thread_local ValueBuilder t_builder;

}  // namespace

bool STValueMapFromJSON::getValueFromJsonString(const std::string& json, engine::Value& root, int outerLevels,
                                                rapidjson::ParseErrorCode* error) {
    // The reader's events build the values directly: no document is built only to be walked
    // and thrown away. The recursive reader is the faster one; its depth is bounded by the
    // builder, and a text nested deeper than the limit is read again by the iterative reader,
    // which keeps nesting off the call stack and lets the builder drop what lies too deep.
    ValueBuilder& builder = t_builder;
    builder.reset(true, outerLevels);
    rapidjson::ParseResult result = parseCopy<rapidjson::kParseNoFlags>(json, builder);
    if (result.IsError() && builder.stoppedTooDeep) {
        builder.reset(false, outerLevels);
        result = parseCopy<rapidjson::kParseIterativeFlag>(json, builder);
    }
    return finish(builder, result, root, error);
}

engine::ValueMap STValueMapFromJSON::getValueMapFromJsonString(const std::string& json) {
    engine::Value root;
    rapidjson::ParseErrorCode error = rapidjson::kParseErrorNone;
    engine::ValueMap map;
    if (!getValueFromJsonString(json, root, 0, &error)) {
        engine::log("GetParseError: %s\n", rapidjson::GetParseError_En(error));
    } else if (root.getType() == engine::Value::Type::MAP) {
        map = std::move(root.asValueMap());
    }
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
