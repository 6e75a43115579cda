/*
 * Gathers what the resource tests need to check a resource tree without running the game: which
 * paths must exist, how large pictures are, and whether sheets, hashes and outlines are sound.
 * Path building starts from fixed tables and then walks two JSON documents the caller has already
 * parsed, so parseJson has to come before gamePaths. The readers take a file or text and report
 * failure through their result instead of throwing on bad content. Apart from constant tables
 * nothing is shared between calls, so the functions can be used in any order otherwise.
 */
#include "ResourceTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>

#include <rapidjson/error/en.h>
#include <tinyxml2.h>

namespace fs = std::filesystem;

namespace restest {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale. World names pass
// through here because folder names are lower case: "Math" becomes "math".
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Base names only. gamePaths adds the folder and extension, so "bounce" becomes
// "audio/ogg/bounce.ogg".
const char* const kEffects[] = {
    "arrow_release", "arrow_stretch", "bounce", "hit_coin", "coin_slide", "hit_side", "hit_can",
    "hit_painttube", "hit_sticky", "hit_testtube", "hit_magnet", "magnet_attract", "star_collect",
    "water_paint", "win_sound", "scorescreen_points", "schoolbell", "poof",
    "click_1", "click_2", "click_3",
};

// Complete paths that depend on neither the level file nor the country list. They are relative and
// leave out the resolution folder, so one list serves each set.
const char* const kFixedPaths[] = {
    "LevelsConfig.json", "physics/Physics.json", "images/ui/flags/flags.json", "shaders/blur.fsh",
    "fonts/LondrinaSolid-Regular.ttf", "audio/background.mp3",
    // sheets
    "images/ui/loader/loader.plist", "images/ui/arrow/arrow.plist", "images/cloud/cloud.plist",
    // coin feedback, button, star
    "images/ui/feedback_green.png", "images/ui/feedback_red.png", "images/ui/coin_selected.png",
    "images/items/button/img_button.png", "images/items/button/img_button_mask.png",
    "images/items/star/img_star.png", "images/items/star/img_star_stripes.png",
    // level HUD
    "images/ui/btn_retry.png", "images/ui/btn_pause.png", "images/ui/btn_powerup.png",
    "images/ui/img_retry_bubble.png", "images/ui/ico_chips.png", "images/ui/img_powerup_count.png",
    "images/ui/badges/powerup/img_powerup_magnet.png", "images/ui/badges/powerup/img_powerup_magnet_active.png",
    "images/ui/badges/powerup/img_powerup_slip.png", "images/ui/badges/powerup/img_powerup_slip_active.png",
    "images/ui/badges/powerup/img_powerup_gum.png", "images/ui/badges/powerup/img_powerup_gum_active.png",
    "images/ui/badges/powerup/img_powerup_pack.png",
    // store and achievement badges
    "images/ui/badges/chips/img_chips_vault.png", "images/ui/badges/chips/img_chips_loose.png",
    "images/ui/badges/chips/img_chips_loot.png", "images/ui/badges/chips/img_chips_purse.png",
    "images/ui/badges/chips/img_chips_swag.png", "images/ui/badges/chips/img_chips_truck.png",
    "images/ui/badges/achievement/img_ach_star.png", "images/ui/badges/achievement/img_ach_touch.png",
    "images/ui/badges/achievement/img_ach_fall.png", "images/ui/badges/achievement/img_ach_par.png",
    "images/ui/placeholder_shop.png",
    // buttons
    "images/ui/btn_tab.png", "images/ui/btn_tab_pressed.png", "images/ui/btn_small.png",
    "images/ui/btn_small_pressed.png", "images/ui/btn_small_disabled.png", "images/ui/btn_default.png",
    "images/ui/btn_default_pressed.png", "images/ui/btn_facebook.png", "images/ui/btn_facebook_pressed.png",
    "images/ui/bg_btn_shine.png", "images/ui/bg_btn_shine_small.png",
    // menu screens
    "images/ui/img_logo.png", "images/ui/bg_input_text.png", "images/ui/bg_input_select.png",
    "images/ui/bg_input_selectbox.png", "images/ui/bg_input_selectbox_selected.png",
    "images/ui/btn_back.png", "images/ui/ico_settings.png", "images/ui/btn_ranking.png",
    "images/ui/btn_shop.png", "images/ui/btn_awards.png", "images/ui/ico_arrow.png",
    "images/ui/ico_bulletpoint.png", "images/ui/img_lock.png", "images/ui/img_divider_wide.png",
    "images/ui/bg_ranking_you.png", "images/ui/img_feedback_you.png", "images/ui/img_coins.png",
    "images/ui/bg_bell.png", "images/ui/img_bell_00000.png", "images/ui/img_bell_00001.png",
    // avatars and flags
    "images/ui/img_avatar_default.png", "images/ui/img_avatar_border.png",
    "images/ui/img_big_avatar_default.png", "images/ui/img_big_avatar_border.png",
    "images/ui/img_flag_mask.png", "images/ui/img_flag_frame.png", "images/ui/flags/placeholder.png",
    // backdrop shared by all worlds
    "images/background/waves/wave_1.png", "images/background/waves/wave_2.png",
    "images/background/waves/wave_3.png", "images/background/random/bg_item_1.png",
    "images/background/random/bg_item_2.png", "images/background/random/bg_item_3.png",
    "images/background/random/bg_item_4.png",
};

// The three backdrops and their count of world items.
const std::pair<const char*, int> kBackdrops[] = {{"math", 3}, {"science", 2}, {"art", 4}};

// Returns null when v is not an object, the key is absent or the value is not a string, so callers
// need one test only. The object check comes first because FindMember asserts on other kinds of
// value. The pointer belongs to the JSON document and is valid only while that document lives
// unchanged.
const char* member(const rapidjson::Value& v, const char* key) {
    if (!v.IsObject())
        return nullptr;
    auto it = v.FindMember(key);
    return it != v.MemberEnd() && it->value.IsString() ? it->value.GetString() : nullptr;
}

// Rotates left. n must be 1 to 31, since a shift by 32 bits is undefined for n = 0; the callers
// use 1, 5 and 30.
std::uint32_t rol(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

}  // namespace

// Order matters: the shape tests take the first set as their source for the JSON files. The track
// scale comes on top of the content scale, so a 1000 pixel wide track in the first set is 1000 *
// 1.2195122 / 1.875, or about 650.4 points wide.
const std::vector<ResolutionSet>& resolutionSets() {
    static const std::vector<ResolutionSet> sets = {
        {"resources-iphonehd", 1.875, 1.2195122},
        {"resources-ipadhd", 4.0, 1.2941633},
    };
    return sets;
}

fs::path resourceRoot() { return fs::path(PENNIVO_RESOURCE_DIR); }

// Each name is used as a folder under images/coins and, with "coin_" in front, as an entry of the
// shape file. A new skin therefore needs its sheet, its flat picture and an outline before the
// tests pass.
const std::vector<std::string>& coinSkins() {
    static const std::vector<std::string> skins = {"pence", "dime", "euro", "fengshui",
                                                   "rupee", "won", "yen"};
    return skins;
}

// The message is written only on failure, and a null error pointer means the caller wants the
// result alone. The offset counts from the start of the text.
bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error) {
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        if (error) {
            *error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
                     std::to_string(doc.GetErrorOffset());
        }
        return false;
    }
    return true;
}

// Builds the list in layers: fixed paths, names expanded from the tables, flags, then whatever the
// level file refers to. Entries of an unexpected shape are skipped rather than reported, so a
// broken level shortens the list instead of failing here.
std::vector<std::string> gamePaths(const rapidjson::Document& levels, const rapidjson::Document& flags) {
    std::vector<std::string> paths(std::begin(kFixedPaths), std::end(kFixedPaths));
    for (const char* e : kEffects)
        paths.push_back(std::string("audio/ogg/") + e + ".ogg");
    for (const std::string& skin : coinSkins()) {
        paths.push_back("images/coins/" + skin + "/coin.plist");
        paths.push_back("images/coins/" + skin + "/flat.png");
    }
    // Each of the five avatars has a small and a large picture, kept in different folders.
    for (int i = 1; i <= 5; ++i) {
        paths.push_back("images/ui/img_avatar_" + std::to_string(i) + ".png");
        paths.push_back("images/avatars/img_big_avatar_" + std::to_string(i) + ".png");
    }
    // The count gives the numbered pictures, starting at 1: "math" with 3 yields bg_gradient.png
    // and bg_item_1.png to bg_item_3.png.
    for (const auto& [world, kinds] : kBackdrops) {
        const std::string base = std::string("images/worlds/") + world + "/background/";
        paths.push_back(base + "bg_gradient.png");
        for (int i = 1; i <= kinds; ++i)
            paths.push_back(base + "bg_item_" + std::to_string(i) + ".png");
    }
    if (flags.IsArray()) {
        for (const auto& c : flags.GetArray()) {
            // The code goes into the file name with its case unchanged, so a country "NL" needs
            // NL.png. Countries without a string code add nothing.
            if (const char* code = member(c, "alpha-2"))
                paths.push_back(std::string("images/ui/flags/") + code + ".png");
        }
    }
    // FindMember and MemberEnd may be called on objects only. The empty iterator just gives the
    // other branch a value, and the test below checks IsObject again before comparing it.
    const auto worlds = levels.IsObject() ? levels.FindMember("worlds") : rapidjson::Value::ConstMemberIterator();
    if (!levels.IsObject() || worlds == levels.MemberEnd() || !worlds->value.IsArray())
        return paths;
    static const char* const kGroups[] = {"bouncy", "sticky", "slippery", "static", "attract"};
    for (const auto& world : worlds->value.GetArray()) {
        const char* name = member(world, "name");
        // A non-null name also proves that world is an object, which makes HasMember legal here.
        // The same holds for path and iname further down.
        if (!name || !world.HasMember("levels") || !world["levels"].IsArray())
            continue;
        const std::string w = lower(name);
        // The tutorial world has no thumbnails, neither for the world nor for its levels, but its
        // track pictures are still required.
        const bool listed = w != "tutorial";
        if (listed) {
            paths.push_back("images/worlds/" + w + "/background/bg_thumb.png");
            paths.push_back("images/worlds/" + w + "/background/thumb.png");
        }
        for (const auto& level : world["levels"].GetArray()) {
            const char* path = member(level, "path");
            if (!path)
                continue;
            const std::string base = "images/worlds/" + w + "/tracks/" + path + "/";
            paths.push_back(base + "track.png");
            if (listed)
                paths.push_back(base + "thumb.png");
            if (!level.HasMember("items") || !level["items"].IsObject())
                continue;
            const auto& items = level["items"];
            // Only these five groups are looked at; any other member of items adds no path.
            for (const char* group : kGroups) {
                if (!items.HasMember(group) || !items[group].IsArray())
                    continue;
                for (const auto& item : items[group].GetArray()) {
                    const char* iname = member(item, "name");
                    // The item name appears twice, as folder and as file prefix: name "ruler" with
                    // number 2 gives images/items/ruler/ruler_2.png. Items without an integer
                    // number have no picture to list.
                    if (iname && item.HasMember("number") && item["number"].IsInt()) {
                        const std::string n = std::to_string(item["number"].GetInt());
                        paths.push_back(std::string("images/items/") + iname + "/" + iname + "_" + n + ".png");
                    }
                }
            }
        }
    }
    // The same item usually turns up in several levels. unique drops only neighbouring duplicates,
    // so the sort must come first.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

// Reads just the first 24 bytes and decodes no image data: 8 bytes of signature, 4 of chunk
// length, 4 of chunk type, then width and height at offsets 16 and 20. A missing or shorter file
// fails at the read and leaves width and height untouched.
bool pngSize(const fs::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // IHDR has to be the first chunk of a PNG; without this check the bytes at 16 and 20 could
    // mean something else.
    if (!std::equal(std::begin(kSignature), std::end(kSignature), head) ||
        std::string(reinterpret_cast<char*>(head + 12), 4) != "IHDR")
        return false;
    // PNG stores numbers with the high byte first, so 00 00 01 2C reads as 300 on a machine of
    // either byte order.
    auto be32 = [&](int at) {
        return static_cast<int>((head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return width > 0 && height > 0;
}

namespace {

// Reads a plist <dict> into key -> value element pairs.
std::vector<std::pair<std::string, const tinyxml2::XMLElement*>> dictEntries(const tinyxml2::XMLElement* dict) {
    std::vector<std::pair<std::string, const tinyxml2::XMLElement*>> out;
    // Keys and values are siblings that alternate inside a dict. After a pair, e moves to the
    // value so that the loop step lands on the next key. A null dict gives an empty list, and a
    // last key without a value is dropped. The returned pointers belong to the XML document and
    // must not outlive it.
    for (const tinyxml2::XMLElement* e = dict ? dict->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement()) {
        if (std::string(e->Name()) != "key")
            continue;
        const tinyxml2::XMLElement* value = e->NextSiblingElement();
        if (!value)
            break;
        out.emplace_back(e->GetText() ? e->GetText() : "", value);
        e = value;
    }
    return out;
}

// Gives an empty string for a null element or one without text, because a std::string must not be
// built from a null pointer.
std::string textOf(const tinyxml2::XMLElement* e) { return e && e->GetText() ? e->GetText() : ""; }

}  // namespace

// Walks nested dicts: the root, then frames or metadata, then the fields of each frame. Everything
// kept is copied into strings and numbers, since the XML document ends with this function. ok
// turns true only at the very end, so each early return leaves it false with a message in error.
Sheet parseSheet(const std::string& xml) {
    Sheet sheet;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.c_str(), xml.size()) != tinyxml2::XML_SUCCESS) {
        sheet.error = std::string("XML error: ") + doc.ErrorStr();
        return sheet;
    }
    const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* root = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!root) {
        sheet.error = "no <plist><dict>";
        return sheet;
    }
    for (const auto& [key, value] : dictEntries(root)) {
        if (key == "frames" && std::string(value->Name()) == "dict") {
            for (const auto& [name, frameDict] : dictEntries(value)) {
                SheetFrame f;
                f.name = name;
                bool haveFrame = false, haveSource = false;
                for (const auto& [fk, fv] : dictEntries(frameDict)) {
                    const std::string t = textOf(fv);
                    // sscanf returns how many numbers it stored, so a damaged rectangle counts as
                    // absent. "{{2,4},{100,80}}" gives x 2, y 4, w 100 and h 80.
                    if (fk == "frame")
                        haveFrame = std::sscanf(t.c_str(), "{{%d,%d},{%d,%d}}", &f.x, &f.y, &f.w, &f.h) == 4;
                    else if (fk == "sourceSize")
                        haveSource = std::sscanf(t.c_str(), "{%d,%d}", &f.sourceW, &f.sourceH) == 2;
                    else if (fk == "rotated")
                        f.rotated = std::string(fv->Name()) == "true";
                    else if (fk == "offset")
                        f.offset = t;
                    else if (fk == "sourceColorRect")
                        f.sourceColorRect = t;
                }
                // Both fields are mandatory. One bad frame ends the whole parse, although the
                // frames read before it stay in the sheet.
                if (!haveFrame || !haveSource) {
                    sheet.error = "frame " + name + " lacks a frame rectangle or source size";
                    return sheet;
                }
                sheet.frames.push_back(f);
            }
        } else if (key == "metadata" && std::string(value->Name()) == "dict") {
            for (const auto& [mk, mv] : dictEntries(value)) {
                if (mk == "format")
                    sheet.format = std::atoi(textOf(mv).c_str());
                else if (mk == "textureFileName")
                    sheet.textureFileName = textOf(mv);
                else if (mk == "realTextureFileName")
                    sheet.realTextureFileName = textOf(mv);
            }
        }
    }
    sheet.ok = true;
    return sheet;
}

// Pads a copy of the input to whole 64-byte blocks, then mixes each block into the five state
// words, which become the digest.
std::string sha1Hex(const std::string& bytes) {
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::string msg = bytes;
    const std::uint64_t bitLength = static_cast<std::uint64_t>(bytes.size()) * 8u;
    msg.push_back(static_cast<char>(0x80));
    // One 0x80 byte, zeros up to 56 modulo 64, then 8 length bytes fill the last block. Three
    // input bytes get 52 zeros and make one block; 56 input bytes no longer leave room for the
    // length and grow to two blocks.
    while (msg.size() % 64 != 56)
        msg.push_back('\0');
    // The length is in bits and goes in high byte first.
    for (int i = 7; i >= 0; --i)
        msg.push_back(static_cast<char>((bitLength >> (i * 8)) & 0xFFu));
    for (std::size_t chunk = 0; chunk < msg.size(); chunk += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            // Reading through unsigned char matters: a byte of 0x80 or more would otherwise be
            // sign-extended where char is signed and spoil the word.
            const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + chunk + 4 * i);
            w[i] = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
        }
        for (int i = 16; i < 80; ++i)
            w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            // The sum is meant to wrap modulo 2^32, which unsigned arithmetic guarantees.
            const std::uint32_t t = rol(a, 5) + f + e + k + w[i];
            // Shift from e upwards; in another order a word would be overwritten before it is
            // passed on.
            e = d;
            d = c;
            c = rol(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    // Forty digits and a terminator. Each snprintf writes 8 digits and a zero, which the next one
    // overwrites; the last zero lands at index 40.
    char out[41];
    for (int i = 0; i < 5; ++i)
        std::snprintf(out + 8 * i, 9, "%08x", h[i]);
    return std::string(out, 40);
}

// Two passes: corners must all bend the same way, and the outline must go round exactly once. The
// first alone would accept a five-pointed star, whose corners agree but which goes round twice.
bool isConvex(const Polygon& poly) {
    const std::size_t n = poly.size();
    if (n < 3)
        return false;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % n];
        const Point& c = poly[(i + 2) % n];
        const double cross = (b.first - a.first) * (c.second - b.second) - (b.second - a.second) * (c.first - b.first);
        // Corners that are practically straight have no direction and are passed over. If all
        // corners are like that, sign stays 0 and the result is false.
        if (std::fabs(cross) < 1e-12)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    // A convex polygon turns once: the angles of its edges add up to one full turn.
    double turning = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % n];
        const Point& c = poly[(i + 2) % n];
        const double a1 = std::atan2(b.second - a.second, b.first - a.first);
        const double a2 = std::atan2(c.second - b.second, c.first - b.first);
        double d = a2 - a1;
        // Brings the turn into the range from -pi to pi. Going from a heading of 135 degrees to
        // -135 gives -270 at first, which becomes the real left turn of 90.
        while (d > M_PI)
            d -= 2 * M_PI;
        while (d < -M_PI)
            d += 2 * M_PI;
        turning += d;
    }
    // Clockwise outlines add up to minus one turn, so the absolute value accepts either winding.
    return sign != 0 && std::fabs(std::fabs(turning) - 2 * M_PI) < 1e-6;
}

// Counts the edges crossed by a ray going right from p; an odd count means inside. For (0.5, 0.5)
// in the unit square only the edge at x = 1 lies to the right, so inside flips once.
bool insidePolygon(const Point& p, const Polygon& poly) {
    bool inside = false;
    const std::size_t n = poly.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = poly[i];
        const Point& b = poly[j];
        // Comparing with > at both ends counts a vertex at the height of p for one side only, so
        // it is not crossed twice by mistake. It also leaves out horizontal edges, which would
        // divide by zero below.
        if ((a.second > p.second) != (b.second > p.second)) {
            const double x = a.first + (p.second - a.second) * (b.first - a.first) / (b.second - a.second);
            if (x > p.first)
                inside = !inside;
        }
    }
    return inside;
}

}  // namespace restest
