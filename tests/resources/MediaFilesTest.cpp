// Fonts, sounds and the blur shader are files of the right kind.

#include <gtest/gtest.h>

#include <regex>

#include "ResourceLocator.h"
#include "ResourceTestSupport.h"

using namespace restest;

namespace {

// A missing file comes back as an empty string, so callers see a failed content check instead of
// an exception.
std::string readRoot(const std::string& name) {
    return ResourceLocator(resourceRoot(), resolutionSets()[0].folder).read(name);
}

// The signature contains zero bytes, so its length of 4 is passed explicitly; without it the
// string would end at the first byte and be empty. OpenType fonts that start with "OTTO" are not
// accepted.
bool isTrueType(const std::string& bytes) {
    return bytes.size() > 12 && (bytes.compare(0, 4, std::string("\0\1\0\0", 4)) == 0 || bytes.compare(0, 4, "true") == 0);
}

}  // namespace

TEST(Fonts, TextFontIsTrueTypeWithItsLicence) {
    EXPECT_TRUE(isTrueType(readRoot("fonts/LondrinaSolid-Regular.ttf")));
    EXPECT_NE(readRoot("fonts/LondrinaSolid-OFL.txt").find("SIL Open Font License"), std::string::npos);
}

TEST(Fonts, TitleFontFallbackNamesAShippedTrueTypeFont) {
    // The title font itself is not shipped; the host maps its name through fallback.json.
    rapidjson::Document map;
    ASSERT_TRUE(parseJson(readRoot("fonts/fallback.json"), map));
    ASSERT_TRUE(map.IsObject() && map.HasMember("fonts") && map["fonts"].IsObject());
    const auto& fonts = map["fonts"];
    ASSERT_TRUE(fonts.HasMember("fonts/Lavanderia-Regular.ttf"));
    // The mapped value is itself a resource name, so it goes through the same look-up as any other
    // file.
    const std::string target = fonts["fonts/Lavanderia-Regular.ttf"].GetString();
    EXPECT_TRUE(isTrueType(readRoot(target))) << target;
    EXPECT_NE(readRoot("fonts/LeckerliOne-OFL.txt").find("OFL"), std::string::npos);
}

TEST(Sounds, EffectsAreOggAndMusicIsMp3) {
    rapidjson::Document levels, flags;
    ASSERT_TRUE(parseJson(readRoot("LevelsConfig.json"), levels));
    ASSERT_TRUE(parseJson(readRoot("images/ui/flags/flags.json"), flags));
    int effects = 0;
    for (const std::string& p : gamePaths(levels, flags)) {
        if (p.rfind("audio/ogg/", 0) != 0)
            continue;
        const std::string bytes = readRoot(p);
        EXPECT_EQ(bytes.substr(0, 4), "OggS") << p;
        EXPECT_NE(bytes.find("vorbis"), std::string::npos) << p;
        ++effects;
    }
    // An exact count keeps the loop from passing on an empty or shortened list; adding or removing
    // an effect means changing this number.
    EXPECT_EQ(effects, 21);
    const std::string mp3 = readRoot("audio/background.mp3");
    // Guards the reads of the first two bytes below.
    ASSERT_GT(mp3.size(), 4u);
    const bool id3 = mp3.compare(0, 3, "ID3") == 0;
    // An MPEG frame starts with eleven set bits: 0xFF, then a byte whose top three bits are set,
    // as in 0xFB & 0xE0 == 0xE0. The casts matter because a signed char holding 0xFF would compare
    // as -1.
    const bool frameSync = static_cast<unsigned char>(mp3[0]) == 0xFF && (static_cast<unsigned char>(mp3[1]) & 0xE0) == 0xE0;
    EXPECT_TRUE(id3 || frameSync);
}

TEST(BlurShader, DeclaresTheUniformsAndVaryingsTheEffectSets) {
    const std::string src = readRoot("shaders/blur.fsh");
    ASSERT_FALSE(src.empty());
    // The patterns allow any spacing but no precision qualifier: "uniform  float blurRadius ;"
    // matches, "uniform mediump float blurRadius;" does not.
    for (const char* decl : {R"(uniform\s+vec2\s+resolution\s*;)", R"(uniform\s+float\s+blurRadius\s*;)",
                             R"(uniform\s+float\s+sampleNum\s*;)", R"(uniform\s+sampler2D\s+CC_Texture0\s*;)",
                             R"(varying\s+vec4\s+v_fragmentColor\s*;)", R"(varying\s+vec2\s+v_texCoord\s*;)",
                             R"(void\s+main\s*\(\s*\))", R"(gl_FragColor)"})
        EXPECT_TRUE(std::regex_search(src, std::regex(decl))) << decl;
    // GLSL ES 1.00 has no #version 300 features: the engine prepends its own header.
    EXPECT_EQ(src.find("#version"), std::string::npos);
}
