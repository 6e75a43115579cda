#include "engine/render/gl/GLES2RenderBackend.h"

#include <algorithm>

#ifdef PENNIVO_HAVE_GLES2

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/RenderView.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Attribute slots every program is linked with.
constexpr GLuint kAttribPosition = 0;
constexpr GLuint kAttribTexCoord = 1;
constexpr GLuint kAttribColor = 2;

// Stencil levels: one bit each of an 8-bit stencil buffer.
constexpr size_t kMaxStencilLevels = 8;

// Vertices per batch before it is drawn (keeps the streaming buffer small).
constexpr size_t kMaxBatchVertices = 6 * 8192;

// One corner as it lies in the streaming buffer: 16 bytes of floats, then 4 bytes of colour.
// drawBatch passes these offsets to GL with offsetof, so a change of field type here needs the
// matching glVertexAttribPointer call changed too.
struct Vertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

// Used for textured batches while a stencil is being marked with a threshold below 1. A discarded
// fragment never reaches the stencil operation, so transparent parts of a picture leave the
// stencil bit alone. The comparison includes equality: with a threshold of 0, fully transparent
// pixels are still dropped.
const char* const kAlphaTestTextureFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float u_alphaThreshold;
void main() {
    vec4 color = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
    if (color.a <= u_alphaThreshold) discard;
    gl_FragColor = color;
}
)";

// The untextured counterpart: the vertex colour's alpha alone decides whether a fragment marks the
// stencil. The uniform's name has to match the one readLocations looks up, or drawBatch would find
// no location and leave the threshold unset.
const char* const kAlphaTestColorFrag = R"(
varying lowp vec4 v_fragmentColor;
uniform float u_alphaThreshold;
void main() {
    if (v_fragmentColor.a <= u_alphaThreshold) discard;
    gl_FragColor = v_fragmentColor;
}
)";

// Fragment shaders need a default float precision; the game's sources may leave it out.
// It goes after any leading #version / #extension lines, which must come first.
std::string withFragmentPrecision(const std::string& source) {
    // End of the last directive line seen so far, as an offset into the source. For "#version
    // 100\nvoid main..." it becomes 13, so the precision block lands between the two lines. It
    // stays 0 when the first line with text is not a directive.
    size_t insertAt = 0;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t lineEnd = source.find('\n', pos);
        if (lineEnd == std::string::npos) lineEnd = source.size();
        std::string line = source.substr(pos, lineEnd - pos);
        size_t first = line.find_first_not_of(" \t\r");
        // Blank lines are stepped over without moving insertAt, so a directive after an empty line
        // is still found.
        if (first == std::string::npos) {
            pos = lineEnd + 1;
            continue;
        }
        if (line.compare(first, 8, "#version") == 0 || line.compare(first, 10, "#extension") == 0) {
            // The last line may have no newline, in which case lineEnd + 1 would lie past the end
            // and the second substr below would throw. The min keeps the offset at most the
            // source's size.
            insertAt = std::min(lineEnd + 1, source.size());
            pos = lineEnd + 1;
            continue;
        }
        break;
    }
    std::string out = source.substr(0, insertAt);
    // Covers a source that ends in a directive without a newline: the #ifdef has to start on a
    // line of its own.
    if (!out.empty() && out.back() != '\n') out += '\n';
    // A precision statement of the source's own comes later and overrides this one, so adding it
    // to a source that already has one does no harm.
    out += "#ifdef GL_ES\nprecision mediump float;\n#endif\n";
    out += source.substr(insertAt);
    return out;
}

// Returns a shader the caller has to delete, or 0 with the reason in error. A shader that fails to
// compile is deleted here, so failure leaves nothing to clean up.
GLuint compileShader(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    if (!shader) {
        error = "glCreateShader failed";
        return 0;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The log length GL reports includes the closing NUL and may be 0. At least one byte is
        // kept so that &log[0] points at something, and the resize after the call cuts the string
        // at the NUL.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, &log[0]);
        log.resize(std::strlen(log.c_str()));
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds one program from two sources and returns 0 with the reason in error on failure. Each
// early return frees what was made before it. The caller owns the id: the built-in programs are
// deleted by the destructor, the others go through acquireLink and releaseLink.
GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) return 0;
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, withFragmentPrecision(fragmentSource), error);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute slots take effect at link time, so they are bound before glLinkProgram. With the
    // same slots in each program, drawBatch can set up its vertex pointers without asking the
    // program where they go.
    glBindAttribLocation(program, kAttribPosition, GLProgram::ATTRIBUTE_NAME_POSITION);
    glBindAttribLocation(program, kAttribTexCoord, GLProgram::ATTRIBUTE_NAME_TEX_COORD);
    glBindAttribLocation(program, kAttribColor, GLProgram::ATTRIBUTE_NAME_COLOR);
    glLinkProgram(program);
    // Deleting a shader that is still attached just flags it: GL frees it when the program goes.
    // Doing it here leaves the program id as the one thing to look after, whether the link worked
    // or not.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, &log[0]);
        log.resize(std::strlen(log.c_str()));
        error = "link: " + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Column-major orthographic projection of [left, right] × [bottom, top] onto clip space.
void ortho(float* m, float left, float right, float bottom, float top) {
    // The edges must differ, as each pair is divided by its distance. With left 0 and right 480,
    // m[0] is 2/480 and m[12] is -1, so x = 0 lands on -1, 240 on 0 and 480 on 1. Swapping bottom
    // and top turns the picture upside down, which beginRenderTarget uses.
    std::fill(m, m + 16, 0.f);
    m[0] = 2.f / (right - left);
    m[5] = 2.f / (top - bottom);
    m[10] = -1.f;
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[15] = 1.f;
}

// Stands in for the model-view matrix: vertices are already in world points when they reach GL, so
// a shader that multiplies by one must get no further transform.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

uint8_t toByte(float channel) {
    // Written as a negated comparison so that NaN also gives 0. Infinity and values above 1 give
    // 255 on the next line, which keeps the cast within a byte; 0.5 becomes 127.5 and rounds to
    // 128.
    if (!(channel > 0.f)) return 0;
    if (channel >= 1.f) return 255;
    return static_cast<uint8_t>(std::lround(channel * 255.f));
}

// Compares by pointer with the programs held in the cache. Draws with one of these use this
// backend's own linked copies and may be batched; any other program counts as custom and is drawn
// one command at a time.
bool isBuiltinProgram(GLProgram* program) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    return program == cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP) ||
           program == cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR) ||
           program == cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
}

}  // namespace

// Everything that names GL objects, kept out of the public header.
struct GLES2RenderBackend::State {
    struct Program {
        GLuint id = 0;
        GLint projection = -1;
        GLint sampler = -1;
        GLint threshold = -1;
        GLint modelView = -1;
        GLint ccPMatrix = -1;
        GLint ccMVPMatrix = -1;
        GLint ccMVMatrix = -1;
        std::unordered_map<std::string, GLint> uniforms;  // by name, -1 cached too
    };
    struct CompiledProgram {
        Program program;
        uint64_t generation = 0;
        bool failed = false;
    };
    struct TextureEntry {
        Texture2D* texture = nullptr;
        GLuint id = 0;
        uint64_t version = 0;
        bool rgba8 = false;  // stored as RGBA/UNSIGNED_BYTE (render targets)
        bool antiAlias = true;
        int width = 0;
        int height = 0;
    };
    struct TargetFramebuffer {
        GLuint fbo = 0;
        GLuint depthStencil = 0;
        int width = 0;
        int height = 0;
        bool complete = false;
    };
    struct StencilLevel {
        float threshold = 1.f;
        bool inverted = false;
        bool marking = true;
    };
    // Where drawing goes: the frame or a render target.
    struct Surface {
        GLuint fbo = 0;
        int width = 0;
        int height = 0;
        int viewportX = 0, viewportY = 0, viewportW = 0, viewportH = 0;
        float projection[16] = {};
        // Point → framebuffer pixel: origin + point × scale (y from the bottom unless flipped).
        float originX = 0.f, originY = 0.f, scaleX = 1.f, scaleY = 1.f;
        bool flipped = false;
        bool scissorEnabled = false;
        Rect scissorRect;
        std::vector<StencilLevel> stencil;
        size_t stencilOverflow = 0;
        Texture2D* target = nullptr;
        bool discard = false;  // an incomplete framebuffer: draws are dropped
        // A render target an opaque picture has covered: alpha is 1 everywhere and is no
        // longer written, so what is drawn over it keeps the picture opaque.
        bool opaque = false;
    };
    /// Vertices drawn in one call; `boxes` holds the world box of each command in it.
    struct Batch {
        bool textured = false;
        uint32_t textureName = 0;
        // A plain pointer that is read again when the batch is drawn, so the program state must
        // stay alive until the next flush.
        GLProgramState* programState = nullptr;
        BlendFunc blend;
        bool batchable = true;  // false: a custom program, drawn a command at a time
        std::vector<Vertex> vertices;
        Rect bounds;
        std::vector<Rect> boxes;
    };

    Program sprite;
    Program color;
    Program spriteAlphaTest;
    Program colorAlphaTest;
    std::unordered_map<const GLProgram*, CompiledProgram> programs;
    /// Linked GL programs by their sources, shared by every program object with the same
    /// sources (effects make a new one each time; linking again costs milliseconds on a
    /// software rasteriser). Uniform values are set on every draw, so sharing is safe.
    struct SharedLink {
        GLuint id = 0;
        int users = 0;
    };
    std::unordered_map<std::string, SharedLink> links;
    std::unordered_map<GLuint, std::string> linkKeys;
    /// Links no program uses any more, oldest first: kept for the next program of the same
    /// sources (a popup's blur is made anew each time), a few at most.
    std::deque<GLuint> idleLinks;
    std::set<const GLProgram*> warnedPrograms;
    std::unordered_map<uint32_t, TextureEntry> textures;
    std::unordered_map<uint32_t, TargetFramebuffer> targetFramebuffers;
    /// Render targets whose pixels in memory wait for a read-back, and uploaded textures whose
    /// copy in memory was freed (by texture name).
    std::set<uint32_t> pendingReadBacks;
    /// Reads an uploaded texture's pixels back into its memory (set by the backend).
    std::function<void(Texture2D&)> readBackUploaded;
    GLuint vertexBuffer = 0;
    GLuint frameFbo = 0;
    GLuint frameColor = 0;
    GLuint frameDepthStencil = 0;
    Surface frame;
    std::vector<Surface> targets;
    /// Batches waiting to be drawn, in drawing order (drawn at the next state change).
    std::vector<Batch> batches;
    /// Emptied batches kept for their vertex storage.
    std::vector<Batch> spareBatches;
    /// The vertices of the command being added, before they join a batch.
    std::vector<Vertex> scratch;
    bool inFrame = false;
    // Debug counts of the frame being drawn.
    bool countPixels = false;
    bool blendOpaque = false;
    double framePixels = 0.0;
    double targetPixels = 0.0;
    uint64_t opaqueQuads = 0;
    // Cached GL state.
    GLuint currentProgram = 0;
    BlendFunc currentBlend{0xFFFFFFFFu, 0xFFFFFFFFu};

    // The surface that draws, scissor and stencil calls act on. The reference points into the
    // targets vector, so it must not be held across a push or pop.
    Surface& current() { return targets.empty() ? frame : targets.back(); }
};

namespace {

// Looks up the uniforms drawBatch sets itself, under both the engine's names and the CC_ ones. The
// rest are looked up by name on first use in uniformLocation.
void readLocations(GLuint id, GLint& projection, GLint& sampler, GLint& threshold, GLint& modelView, GLint& p,
                   GLint& mvp, GLint& mv) {
    projection = glGetUniformLocation(id, GLProgram::UNIFORM_NAME_PROJECTION);
    sampler = glGetUniformLocation(id, GLProgram::UNIFORM_NAME_SAMPLER0);
    threshold = glGetUniformLocation(id, "u_alphaThreshold");
    modelView = glGetUniformLocation(id, "u_modelView");
    p = glGetUniformLocation(id, "CC_PMatrix");
    mvp = glGetUniformLocation(id, "CC_MVPMatrix");
    mv = glGetUniformLocation(id, "CC_MVMatrix");
}

}  // namespace

namespace {

// A linked program for the sources, shared with earlier programs of the same sources.
GLuint acquireLink(GLES2RenderBackend::State& s, const std::string& vertex, const std::string& fragment,
                   std::string& error) {
    std::string key;
    key.reserve(vertex.size() + fragment.size() + 1);
    // The NUL between the sources keeps different pairs apart: "ab" with "c" and "a" with "bc"
    // would otherwise give the same key.
    key.append(vertex).push_back('\0');
    key.append(fragment);
    auto it = s.links.find(key);
    if (it != s.links.end()) {
        // The link may be idle with a count of 0. Counting it up is enough to bring it back: its
        // id stays in idleLinks, and releaseLink passes over it there while it has users.
        ++it->second.users;
        return it->second.id;
    }
    const GLuint id = linkProgram(vertex, fragment, error);
    if (!id) return 0;
    s.links[key] = GLES2RenderBackend::State::SharedLink{id, 1};
    s.linkKeys[id] = key;
    return id;
}

// Gives up one use of a shared link. Two users become one and nothing else happens; when the last
// one goes, the program is not deleted but queued as idle, so the same sources can be taken up
// again without linking.
void releaseLink(GLES2RenderBackend::State& s, GLuint id) {
    if (!id) return;
    auto key = s.linkKeys.find(id);
    if (key == s.linkKeys.end()) {
        glDeleteProgram(id);
        return;
    }
    auto link = s.links.find(key->second);
    if (link != s.links.end() && --link->second.users > 0) return;
    s.idleLinks.push_back(id);
    constexpr size_t kIdleLinksKept = 8;
    while (s.idleLinks.size() > kIdleLinksKept) {
        const GLuint oldest = s.idleLinks.front();
        s.idleLinks.pop_front();
        auto oldestKey = s.linkKeys.find(oldest);
        // A link that was revived and released again is queued twice. Once the first entry has
        // deleted it, the second finds no key and is dropped here.
        if (oldestKey == s.linkKeys.end()) continue;
        auto oldestLink = s.links.find(oldestKey->second);
        if (oldestLink != s.links.end() && oldestLink->second.users > 0) continue;  // in use again
        if (oldestLink != s.links.end()) s.links.erase(oldestLink);
        s.linkKeys.erase(oldestKey);
        glDeleteProgram(oldest);
    }
}

// Deletes used and idle links alike, whatever their counts. The destructor empties the programs
// map first, so no entry is left holding a dead id.
void dropLinks(GLES2RenderBackend::State& s) {
    for (const auto& entry : s.linkKeys) glDeleteProgram(entry.first);
    s.linkKeys.clear();
    s.links.clear();
    s.idleLinks.clear();
}

}  // namespace

namespace {
// Declared ahead because init puts a call to it in a closure, while its body needs helpers defined
// further down.
void readBackUploadedTexture(GLES2RenderBackend::State& s, uint64_t& drawCalls, Texture2D& t);
}  // namespace

// Needs a GL ES context that is current on the calling thread. When init fails halfway the
// destructor runs on what was made so far, which is why it tests each id before deleting.
std::unique_ptr<GLES2RenderBackend> GLES2RenderBackend::create(int pixelsWide, int pixelsHigh, bool offscreen) {
    std::unique_ptr<GLES2RenderBackend> backend(new GLES2RenderBackend());
    if (!backend->init(pixelsWide, pixelsHigh, offscreen)) return nullptr;
    return backend;
}

GLES2RenderBackend::GLES2RenderBackend() : _state(new State()) {}

// Textures go first because reading their pixels back can flush waiting batches, and those draws
// still need the programs and the vertex buffer. The GL context has to be current here as well.
GLES2RenderBackend::~GLES2RenderBackend() {
    State& s = *_state;
    dropTextures();
    s.programs.clear();
    dropLinks(s);
    for (State::Program* p : {&s.sprite, &s.color, &s.spriteAlphaTest, &s.colorAlphaTest})
        if (p->id) glDeleteProgram(p->id);
    if (s.vertexBuffer) glDeleteBuffers(1, &s.vertexBuffer);
    if (s.frameFbo) glDeleteFramebuffers(1, &s.frameFbo);
    if (s.frameColor) glDeleteRenderbuffers(1, &s.frameColor);
    if (s.frameDepthStencil) glDeleteRenderbuffers(1, &s.frameDepthStencil);
}

bool GLES2RenderBackend::init(int pixelsWide, int pixelsHigh, bool offscreen) {
    // GL returns null here when no context is current on this thread, so it serves as the test
    // before any other GL call is made.
    const GLubyte* renderer = glGetString(GL_RENDERER);
    if (!renderer) {
        log("gl: no current GL ES context; the GL backend cannot start");
        return false;
    }
    _rendererName = reinterpret_cast<const char*>(renderer);
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        log("gl: framebuffer size %d x %d refused", pixelsWide, pixelsHigh);
        return false;
    }
    State& s = *_state;
    struct Builtin {
        State::Program* program;
        const char* vertex;
        const char* fragment;
        const char* name;
    };
    const Builtin builtins[] = {
        {&s.sprite, ccPositionTextureColor_noMVP_vert, ccPositionTextureColor_frag, "sprite"},
        {&s.color, ccPositionColor_vert, ccPositionColor_frag, "colour"},
        {&s.spriteAlphaTest, ccPositionTextureColor_noMVP_vert, kAlphaTestTextureFrag, "sprite alpha test"},
        {&s.colorAlphaTest, ccPositionColor_vert, kAlphaTestColorFrag, "colour alpha test"},
    };
    for (const Builtin& b : builtins) {
        std::string error;
        b.program->id = linkProgram(b.vertex, b.fragment, error);
        if (!b.program->id) {
            log("gl: the built-in %s program does not compile: %s", b.name, error.c_str());
            return false;
        }
        State::Program& p = *b.program;
        readLocations(p.id, p.projection, p.sampler, p.threshold, p.modelView, p.ccPMatrix, p.ccMVPMatrix,
                      p.ccMVMatrix);
    }
    glGenBuffers(1, &s.vertexBuffer);
    // Every texture whose memory copy this sets free is read back before the backend goes
    // (dropTextures), so the closure never outlives it.
    s.readBackUploaded = [this](Texture2D& t) { readBackUploadedTexture(*_state, _drawCalls, t); };
    // Set before setFramebufferSize, which uses it to choose between the window's framebuffer and
    // one of its own.
    _offscreen = offscreen;
    setFramebufferSize(pixelsWide, pixelsHigh);
    // setFramebufferSize has no return value; off-screen, a zero frameFbo is its sign that the
    // framebuffer could not be completed.
    if (_offscreen && !s.frameFbo) return false;
    log("gl: drawing with %s (%s), %d x %d%s", _rendererName.c_str(),
        reinterpret_cast<const char*>(glGetString(GL_VERSION)), pixelsWide, pixelsHigh,
        offscreen ? " off-screen" : "");
    return true;
}

// Takes the size in pixels, not in design points. A size of zero or less is refused and the old
// one stays. Off-screen, the storage is allocated anew on each call, so the picture drawn so far
// is lost; the viewport and projection follow when layOutFrame next runs.
void GLES2RenderBackend::setFramebufferSize(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        log("gl: framebuffer size %d x %d refused", pixelsWide, pixelsHigh);
        return;
    }
    State& s = *_state;
    _frameWidth = pixelsWide;
    _frameHeight = pixelsHigh;
    s.frame.width = pixelsWide;
    s.frame.height = pixelsHigh;
    if (!_offscreen) {
        // Framebuffer 0 is the window's own, whose storage the platform resizes, so there is
        // nothing to allocate.
        s.frame.fbo = 0;
        return;
    }
    if (!s.frameFbo) {
        glGenFramebuffers(1, &s.frameFbo);
        glGenRenderbuffers(1, &s.frameColor);
        glGenRenderbuffers(1, &s.frameDepthStencil);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, s.frameColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, pixelsWide, pixelsHigh);
    glBindRenderbuffer(GL_RENDERBUFFER, s.frameDepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, pixelsWide, pixelsHigh);
    glBindFramebuffer(GL_FRAMEBUFFER, s.frameFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.frameColor);
    // GL ES 2 has no combined depth-stencil attachment point, so the one packed buffer is attached
    // twice.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.frameDepthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.frameDepthStencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("gl: the off-screen frame is incomplete (0x%x)", status);
        glDeleteFramebuffers(1, &s.frameFbo);
        s.frameFbo = 0;
    }
    s.frame.fbo = s.frameFbo;
}

// --- internal helpers (members of State's users) ----------------------------------------

namespace {

using State = GLES2RenderBackend::State;

// Where world points land in the frame: the view's viewport, scaled to the drawable.
void layOutFrame(State::Surface& frame, const RenderView* view) {
    frame.flipped = false;
    frame.target = nullptr;
    frame.discard = false;
    if (!view || view->getFrameSize().width <= 0.f || view->getFrameSize().height <= 0.f ||
        view->getDesignResolutionSize().width <= 0.f || view->getDesignResolutionSize().height <= 0.f) {
        frame.viewportX = frame.viewportY = 0;
        frame.viewportW = frame.width;
        frame.viewportH = frame.height;
        frame.originX = frame.originY = 0.f;
        frame.scaleX = frame.scaleY = 1.f;
        ortho(frame.projection, 0.f, static_cast<float>(frame.width), 0.f, static_cast<float>(frame.height));
        return;
    }
    const Size frameSize = view->getFrameSize();
    // The frame at one scale, centred: a drawable of another shape (a resized window) shows
    // it whole and undistorted.
    const Rect placed = GLES2RenderBackend::framePlacement(frameSize.width, frameSize.height, frame.width, frame.height);
    const float kx = placed.size.width / frameSize.width;
    const float ky = placed.size.height / frameSize.height;
    const Rect& vp = view->getViewPortRect();
    const Size design = view->getDesignResolutionSize();
    frame.originX = placed.origin.x + vp.origin.x * kx;
    frame.originY = placed.origin.y + vp.origin.y * ky;
    frame.scaleX = vp.size.width * kx / design.width;
    frame.scaleY = vp.size.height * ky / design.height;
    frame.viewportX = static_cast<int>(std::lround(frame.originX));
    frame.viewportY = static_cast<int>(std::lround(frame.originY));
    frame.viewportW = static_cast<int>(std::lround(vp.size.width * kx));
    frame.viewportH = static_cast<int>(std::lround(vp.size.height * ky));
    ortho(frame.projection, 0.f, design.width, 0.f, design.height);
}

// Turns the surface's scissor box from world points into framebuffer pixels. glScissor ignores the
// viewport and projection, so the origin, scale and flip are applied by hand.
void applyScissor(const State::Surface& surface) {
    if (!surface.scissorEnabled) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = surface.scissorRect;
    float x0 = surface.originX + r.getMinX() * surface.scaleX;
    float x1 = surface.originX + r.getMaxX() * surface.scaleX;
    float y0 = surface.originY + r.getMinY() * surface.scaleY;
    float y1 = surface.originY + r.getMaxY() * surface.scaleY;
    if (surface.flipped) {
        // On a target 100 pixels high, a box from y = 10 to 30 becomes 70 to 90. The old y1 is
        // needed for the new lower edge, so it is kept in top before being overwritten.
        const float top = surface.height - y1;
        y1 = surface.height - y0;
        y0 = top;
    }
    const int ix0 = static_cast<int>(std::lround(x0));
    const int iy0 = static_cast<int>(std::lround(y0));
    // The edges are rounded and the size taken from them, so boxes that share an edge also share
    // it in pixels: 10.4 to 20.6 gives 10 to 21, a width of 11. An inside-out box becomes empty,
    // as GL rejects negative sizes.
    const int w = std::max(0, static_cast<int>(std::lround(x1)) - ix0);
    const int h = std::max(0, static_cast<int>(std::lround(y1)) - iy0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(ix0, iy0, w, h);
}

// Levels count from 1, so level 1 has bit 1 and level 3 has bit 4. Level 0 must not be passed, as
// the shift would be out of range.
GLuint stencilBit(size_t level) { return 1u << (level - 1); }
// The bits of this level and those outside it: level 3 gives 7.
GLuint stencilBitsUpTo(size_t level) { return (1u << level) - 1u; }

// Colour writes on (or off); an opaque target's alpha stays as its cover left it.
void colorWrites(const State::Surface& surface, bool on) {
    const GLboolean c = on ? GL_TRUE : GL_FALSE;
    glColorMask(c, c, c, on && !surface.opaque ? GL_TRUE : GL_FALSE);
}

void applyStencil(const State::Surface& surface) {
    if (surface.stencil.empty()) {
        glDisable(GL_STENCIL_TEST);
        colorWrites(surface, true);
        glStencilMask(0xFF);
        return;
    }
    const size_t level = surface.stencil.size();
    const State::StencilLevel& top = surface.stencil.back();
    glEnable(GL_STENCIL_TEST);
    if (top.marking) {
        // Every drawn fragment fails the test and so sets (or, inverted, clears) this level's bit.
        colorWrites(surface, false);
        glStencilMask(stencilBit(level));
        glStencilFunc(GL_NEVER, stencilBit(level), stencilBit(level));
        glStencilOp(top.inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    } else {
        // Content shows where this level's bit and every outer level's bit are set.
        colorWrites(surface, true);
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, stencilBitsUpTo(level), stencilBitsUpTo(level));
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
}

// Scissor, viewport and stencil settings belong to the GL context, not to the framebuffer, so
// switching surfaces has to set them again. Code that binds another framebuffer for its own use
// calls this to return.
void bindSurface(const State::Surface& surface) {
    glBindFramebuffer(GL_FRAMEBUFFER, surface.fbo);
    glViewport(surface.viewportX, surface.viewportY, surface.viewportW, surface.viewportH);
    applyScissor(surface);
    applyStencil(surface);
}

void setMatrixIfPresent(GLint location, const float* m) {
    if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, m);
}

}  // namespace

// --- textures ----------------------------------------------------------------------------

namespace {

// Uploads `texture` when it is new or its pixels changed; `asRGBA8` stores it as
// RGBA/UNSIGNED_BYTE whatever its own format (a render target's colour buffer).
GLuint uploadTexture(State& s, Texture2D* texture, bool asRGBA8) {
    // Returns 0 when there is nothing to upload. Otherwise the texture is left bound to the active
    // unit, even when no upload was needed; applyUniformValues relies on choosing the unit before
    // the call.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return 0;
    State::TextureEntry& entry = s.textures[texture->getName()];
    // The last condition catches a texture first drawn in its own format, say RGB565, and then
    // used as a render target: it is uploaded once more as RGBA. The reverse needs no upload, as
    // an RGBA copy can be drawn like any other.
    const bool fresh = entry.id != 0 && entry.texture == texture && entry.version == texture->getContentVersion() &&
                       entry.width == texture->getPixelsWide() && entry.height == texture->getPixelsHigh() &&
                       (!asRGBA8 || entry.rgba8);
    if (!entry.id) glGenTextures(1, &entry.id);
    glBindTexture(GL_TEXTURE_2D, entry.id);
    if (!fresh) {
        entry.texture = texture;
        entry.width = texture->getPixelsWide();
        entry.height = texture->getPixelsHigh();
        entry.version = texture->getContentVersion();
        // Rows are tightly packed. With GL's default of 4, a 3-pixel RGB888 row of 9 bytes would
        // be read as 12 and the picture would shear.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLenum format = GL_RGBA;
        GLenum type = GL_UNSIGNED_BYTE;
        const std::vector<uint8_t>& own = texture->getPixelData();
        std::vector<uint8_t> converted;
        const uint8_t* data = own.data();
        Texture2D::PixelFormat pixelFormat = texture->getPixelFormat();
        if (asRGBA8) pixelFormat = Texture2D::PixelFormat::RGBA8888;
        switch (pixelFormat) {
            case Texture2D::PixelFormat::RGB888: format = GL_RGB; break;
            case Texture2D::PixelFormat::RGBA4444: type = GL_UNSIGNED_SHORT_4_4_4_4; break;
            case Texture2D::PixelFormat::RGB565: format = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; break;
            case Texture2D::PixelFormat::A8: format = GL_ALPHA; break;
            default: break;
        }
        size_t expected = static_cast<size_t>(entry.width) * entry.height *
                          static_cast<size_t>(Texture2D::bytesPerPixel(pixelFormat));
        if (asRGBA8 && texture->getPixelFormat() != Texture2D::PixelFormat::RGBA8888) {
            // Kept in a vector outside this block because data points into it until glTexImage2D
            // has copied the bytes.
            converted = texture->getRGBA8888Data();
            data = converted.data();
            if (converted.size() < expected) data = nullptr;
        } else if (own.size() < expected) {
            data = nullptr;  // no pixels (yet): blank
        }
        // A null data pointer still allocates storage of this size, which is what a render target
        // without pixels needs. ES 2 wants the internal format to equal the format, hence the same
        // value twice.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), entry.width, entry.height, 0, format, type, data);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        entry.rgba8 = pixelFormat == Texture2D::PixelFormat::RGBA8888;
        entry.antiAlias = !texture->isAntiAlias();  // forces the filter below
        // A picture drawn from its pixels keeps them on the GPU only: nothing reads them in
        // memory again but a rare look (read back then). Render targets keep their own
        // read-back; only RGBA bytes read back exactly.
        const bool target = asRGBA8 || s.targetFramebuffers.count(texture->getName()) > 0;
        if (data && !target && entry.rgba8 && s.readBackUploaded) {
            s.pendingReadBacks.insert(texture->getName());
            // Comes after glTexImage2D, since data points into the memory being released. The name
            // is noted as pending first, so dropTextures knows to fetch the pixels before the GL
            // copy is deleted.
            texture->releasePixels(s.readBackUploaded);
        }
    }
    // Also runs when just the smoothing setting changed, without a new upload. For a new texture
    // it is required: GL's default minifying filter expects mipmaps, and without them the texture
    // would sample as black.
    if (entry.antiAlias != texture->isAntiAlias()) {
        entry.antiAlias = texture->isAntiAlias();
        const GLint filter = entry.antiAlias ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    return entry.id;
}

// Deletes the GL objects of textures that no longer exist.
void purgeTextures(State& s) {
    // A name that now belongs to no texture, or to another one, marks the entry as stale. Its
    // framebuffer goes with it, as that draws into the deleted texture.
    for (auto it = s.textures.begin(); it != s.textures.end();) {
        if (Texture2D::findByName(it->first) != it->second.texture) {
            glDeleteTextures(1, &it->second.id);
            s.pendingReadBacks.erase(it->first);
            auto fb = s.targetFramebuffers.find(it->first);
            if (fb != s.targetFramebuffers.end()) {
                glDeleteFramebuffers(1, &fb->second.fbo);
                glDeleteRenderbuffers(1, &fb->second.depthStencil);
                s.targetFramebuffers.erase(fb);
            }
            it = s.textures.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

namespace {

// Reads in every pending render target while its GL objects still exist.
void readBackPending(State& s) {
    // Works on a copy because the read-back callbacks erase their own name from pendingReadBacks,
    // which would break a loop over the set itself.
    const std::set<uint32_t> pending = s.pendingReadBacks;
    for (uint32_t name : pending) {
        if (Texture2D* t = Texture2D::findByName(name)) t->fetchPendingPixels();
    }
    s.pendingReadBacks.clear();
}

}  // namespace

void GLES2RenderBackend::setCountsPixels(bool counts) { _state->countPixels = counts; }

void GLES2RenderBackend::setBlendsOpaquePictures(bool blends) { _state->blendOpaque = blends; }

// Leaves the backend usable: a texture that is drawn later finds no entry and is uploaded again
// from memory. That is why the pixels held on the GPU are fetched before anything is deleted.
void GLES2RenderBackend::dropTextures() {
    State& s = *_state;
    readBackPending(s);
    for (auto& entry : s.textures) glDeleteTextures(1, &entry.second.id);
    for (auto& entry : s.targetFramebuffers) {
        glDeleteFramebuffers(1, &entry.second.fbo);
        glDeleteRenderbuffers(1, &entry.second.depthStencil);
    }
    s.textures.clear();
    s.targetFramebuffers.clear();
}

// --- programs and batches ----------------------------------------------------------------

namespace {

// The compiled form of `program`, compiled on first use and again after a new link; null
// (logged once) when it does not compile.
State::Program* compiledProgram(State& s, GLProgram* program) {
    // The returned pointer goes into this map. Later insertions do not move its elements, so it
    // holds until the entry is erased or compiled again.
    State::CompiledProgram& compiled = s.programs[program];
    if (compiled.generation == program->getLinkGeneration() && (compiled.program.id || compiled.failed)) {
        return compiled.failed ? nullptr : &compiled.program;
    }
    releaseLink(s, compiled.program.id);
    // Starting from a blank entry also drops the cached uniform locations, which belong to the old
    // link and may differ in the new one.
    compiled = State::CompiledProgram();
    compiled.generation = program->getLinkGeneration();
    std::string error;
    GLuint id = acquireLink(s, program->getVertexSource(), program->getFragmentSource(), error);
    if (!id) {
        compiled.failed = true;
        if (s.warnedPrograms.insert(program).second) {
            log("gl: a program does not compile; its draws use the default program: %s", error.c_str());
        }
        return nullptr;
    }
    State::Program& p = compiled.program;
    p.id = id;
    readLocations(id, p.projection, p.sampler, p.threshold, p.modelView, p.ccPMatrix, p.ccMVPMatrix, p.ccMVMatrix);
    // GL may hand out the id of a deleted program again. Forgetting the cached one makes drawBatch
    // call glUseProgram rather than trust an equal number.
    s.currentProgram = 0;
    return &p;
}

// Looking up a location by string is slow in many drivers, so answers are kept for the life of the
// link, misses included.
GLint uniformLocation(State::Program& p, const std::string& name) {
    auto it = p.uniforms.find(name);
    if (it != p.uniforms.end()) return it->second;
    GLint location = glGetUniformLocation(p.id, name.c_str());
    p.uniforms[name] = location;
    return location;
}

// Sets the program state's values, converting to the type the source declares.
void applyUniformValues(State& s, State::Program& p, GLProgramState* state) {
    // The program has to be in use already, since glUniform calls write to the current one. The
    // declared type wins over the value's own, because GL rejects a mismatch: an integer 3 for a
    // uniform declared float is sent as 3.0 with glUniform1f.
    GLProgram* program = state->getGLProgram();
    // Unit 0 is kept for the batch's own texture, so extra samplers take units from 1 upwards.
    GLint nextUnit = 1;
    for (const auto& entry : state->getUniformValues()) {
        const GLint location = uniformLocation(p, entry.first);
        if (location < 0) continue;
        const GLProgramState::UniformValue& v = entry.second;
        const GLProgram::Uniform* declared = program ? program->getUniform(entry.first) : nullptr;
        const std::string type = declared ? declared->type : "";
        using Type = GLProgramState::UniformValue::Type;
        if (v.type == Type::TEXTURE) {
            Texture2D* texture = Texture2D::findByName(v.textureName);
            // The unit is chosen before uploadTexture because that function binds to the active
            // one. It is set back to 0 straight after, where drawBatch binds the batch's texture.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nextUnit));
            glBindTexture(GL_TEXTURE_2D, texture ? uploadTexture(s, texture, false) : 0);
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(location, nextUnit++);
            continue;
        }
        const float asFloat = v.type == Type::INT ? static_cast<float>(v.intValue) : v.floats[0];
        if (type == "int" || type == "bool" || type == "sampler2D") {
            glUniform1i(location, v.type == Type::INT ? v.intValue : static_cast<int>(v.floats[0]));
        } else if (type == "float") {
            glUniform1f(location, asFloat);
        } else if (type == "vec2" || (type.empty() && v.type == Type::VEC2)) {
            glUniform2f(location, v.floats[0], v.floats[1]);
        } else if (type == "vec3" || (type.empty() && v.type == Type::VEC3)) {
            glUniform3f(location, v.floats[0], v.floats[1], v.floats[2]);
        } else if (type == "vec4" || (type.empty() && v.type == Type::VEC4)) {
            glUniform4f(location, v.floats[0], v.floats[1], v.floats[2], v.floats[3]);
        } else if (type.empty() && v.type == Type::INT) {
            glUniform1i(location, v.intValue);
        } else if (type.empty()) {
            glUniform1f(location, asFloat);
        }
    }
}

}  // namespace

namespace {

// The pixels the triangles of `vertices` (world points) cover on `surface`, inside its
// viewport and scissor: what the rasteriser shades for them (stencil tests aside).
double coveredPixels(const State::Surface& surface, const std::vector<Vertex>& vertices) {
    float x0 = static_cast<float>(surface.viewportX), y0 = static_cast<float>(surface.viewportY);
    float x1 = x0 + static_cast<float>(surface.viewportW), y1 = y0 + static_cast<float>(surface.viewportH);
    if (surface.scissorEnabled) {
        const Rect& r = surface.scissorRect;
        x0 = std::max(x0, surface.originX + r.getMinX() * surface.scaleX);
        x1 = std::min(x1, surface.originX + r.getMaxX() * surface.scaleX);
        y0 = std::max(y0, surface.originY + r.getMinY() * surface.scaleY);
        y1 = std::min(y1, surface.originY + r.getMaxY() * surface.scaleY);
    }
    if (!(x1 > x0) || !(y1 > y0)) return 0.0;
    double total = 0.0;
    // Each triangle in pixels (y from the bottom; flipping a target does not change areas),
    // cut to the box one side at a time.
    std::vector<Vec2> polygon, cut;
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        polygon.clear();
        for (size_t k = 0; k < 3; ++k) {
            polygon.emplace_back(surface.originX + vertices[i + k].x * surface.scaleX,
                                 surface.originY + vertices[i + k].y * surface.scaleY);
        }
        for (int side = 0; side < 4 && !polygon.empty(); ++side) {
            auto inside = [&](const Vec2& p) {
                switch (side) {
                    case 0: return p.x >= x0;
                    case 1: return p.x <= x1;
                    case 2: return p.y >= y0;
                    default: return p.y <= y1;
                }
            };
            auto crossing = [&](const Vec2& a, const Vec2& b) {
                const float edge = side == 0 ? x0 : side == 1 ? x1 : side == 2 ? y0 : y1;
                const float t = side < 2 ? (edge - a.x) / (b.x - a.x) : (edge - a.y) / (b.y - a.y);
                return Vec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
            };
            cut.clear();
            for (size_t k = 0; k < polygon.size(); ++k) {
                const Vec2& a = polygon[k];
                const Vec2& b = polygon[(k + 1) % polygon.size()];
                if (inside(a)) {
                    cut.push_back(a);
                    if (!inside(b)) cut.push_back(crossing(a, b));
                } else if (inside(b)) {
                    cut.push_back(crossing(a, b));
                }
            }
            polygon.swap(cut);
        }
        double twice = 0.0;
        for (size_t k = 0; k < polygon.size(); ++k) {
            const Vec2& a = polygon[k];
            const Vec2& b = polygon[(k + 1) % polygon.size()];
            twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        total += std::fabs(twice) * 0.5;
    }
    return total;
}

// Draws one batch with the surface's current state.
void drawBatch(State& s, uint64_t& drawCalls, State::Batch& b) {
    if (b.vertices.empty()) return;
    State::Surface& surface = s.current();
    if (surface.discard) return;

    // The program: an alpha test while marking a stencil with a threshold, else the
    //    command's own program, else the default one.
    const bool marking = !surface.stencil.empty() && surface.stencil.back().marking;
    const float threshold = marking ? surface.stencil.back().threshold : 1.f;
    State::Program* program = nullptr;
    bool custom = false;
    if (marking && threshold < 1.f) {
        program = b.textured ? &s.spriteAlphaTest : &s.colorAlphaTest;
    } else if (b.programState && b.programState->getGLProgram() && !isBuiltinProgram(b.programState->getGLProgram())) {
        program = compiledProgram(s, b.programState->getGLProgram());
        custom = program != nullptr;
    }
    if (!program) program = b.textured ? &s.sprite : &s.color;

    // Textures first (uploads bind units), then the program and its uniforms.
    GLuint textureId = 0;
    if (b.textured) {
        Texture2D* texture = Texture2D::findByName(b.textureName);
        textureId = texture ? uploadTexture(s, texture, false) : 0;
        if (!textureId) return;
    }
    if (s.currentProgram != program->id) {
        glUseProgram(program->id);
        s.currentProgram = program->id;
    }
    setMatrixIfPresent(program->projection, surface.projection);
    setMatrixIfPresent(program->ccPMatrix, surface.projection);
    setMatrixIfPresent(program->ccMVPMatrix, surface.projection);
    setMatrixIfPresent(program->modelView, kIdentity);
    setMatrixIfPresent(program->ccMVMatrix, kIdentity);
    if (program->sampler >= 0) glUniform1i(program->sampler, 0);
    if (program->threshold >= 0) glUniform1f(program->threshold, threshold);
    if (custom) applyUniformValues(s, *program, b.programState);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureId);

    // Blend function (none for pictures that paint opaque) and vertices.
    if (s.currentBlend != b.blend) {
        if (b.blend == BlendFunc::DISABLE) {
            glDisable(GL_BLEND);
        } else {
            // Blending is turned on again after a draw without it, and before the first draw
            // of a context (GL starts with it off; the first frame turns it on, but a render
            // target may be drawn before any frame).
            const bool unknown = s.currentBlend.src == 0xFFFFFFFFu;
            if (unknown || s.currentBlend == BlendFunc::DISABLE) glEnable(GL_BLEND);
            glBlendFunc(b.blend.src, b.blend.dst);
        }
        s.currentBlend = b.blend;
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(Vertex)), b.vertices.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(kAttribTexCoord);
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
    ++drawCalls;
    if (s.countPixels) (surface.target ? s.targetPixels : s.framePixels) += coveredPixels(surface, b.vertices);
}

// Draws every waiting batch in order (before any change of state that they must not see).
void flushBatch(State& s, uint64_t& drawCalls) {
    if (s.batches.empty()) return;
    for (State::Batch& b : s.batches) drawBatch(s, drawCalls, b);
    for (State::Batch& b : s.batches) {
        // clear() keeps the vectors' capacity, so batches taken from spareBatches usually need no
        // new allocation.
        b.vertices.clear();
        b.boxes.clear();
        s.spareBatches.push_back(std::move(b));
    }
    s.batches.clear();
}

// Batches looked back over for one that a command can join.
constexpr size_t kMaxLookBack = 32;

// Boxes that merely touch count as overlapping: 0 to 10 meets 10 to 20. This errs on the side of
// keeping the drawing order, as pixels on a shared edge could belong to either.
bool overlaps(const Rect& a, const Rect& b) {
    return a.getMinX() <= b.getMaxX() && b.getMinX() <= a.getMaxX() && a.getMinY() <= b.getMaxY() &&
           b.getMinY() <= a.getMaxY();
}

// Commands of a batch whose boxes are looked at one by one; past that, its whole bounds count.
constexpr size_t kMaxBoxesChecked = 64;

// True when what `box` covers meets something `batch` draws (or may: the bounds of a batch of
// many commands stand for them all, which keeps the look-back cheap).
bool meets(const State::Batch& batch, const Rect& box) {
    if (!overlaps(batch.bounds, box)) return false;
    if (batch.boxes.size() > kMaxBoxesChecked) return true;
    for (const Rect& other : batch.boxes)
        if (overlaps(other, box)) return true;
    return false;
}

// Adds `s.scratch` (the vertices of one command, covering `box` in world points) to a batch of
// its kind. The command joins the latest waiting batch of the same texture, program and blend
// when nothing drawn after that batch meets `box`: drawn earlier, it lands on the same pixels
// over the same picture, so the frame is the same with fewer calls. Otherwise it starts a new
// batch at the end.
void addToBatch(State& s, uint64_t& drawCalls, bool textured, uint32_t textureName, GLProgramState* programState,
                const BlendFunc& blend, const Rect& box) {
    // Custom programs are drawn one command at a time: their uniforms may change between commands.
    const bool batchable = !programState || !programState->getGLProgram() ||
                           isBuiltinProgram(programState->getGLProgram());
    State::Batch* join = nullptr;
    if (batchable) {
        const size_t first = s.batches.size() > kMaxLookBack ? s.batches.size() - kMaxLookBack : 0;
        // Walks from the newest batch back. Say A uses texture 1, B uses texture 2, and a new
        // command uses texture 1: it passes B if their boxes are apart and joins A, giving two
        // draw calls instead of three. If it meets B, the walk ends and it starts a third batch.
        for (size_t i = s.batches.size(); i-- > first;) {
            State::Batch& b = s.batches[i];
            // Program states of their own but the same built-in program and no values of their
            // own (every sprite has one) draw alike, so their quads share the call.
            const bool sameState =
                b.programState == programState ||
                (b.programState && programState && b.programState->getGLProgram() == programState->getGLProgram() &&
                 b.programState->getUniformValues().empty() && programState->getUniformValues().empty());
            if (b.batchable && b.textured == textured && b.textureName == textureName && sameState &&
                b.blend == blend) {
                // A batch of the right kind ends the search even when it is full. The overlap test
                // is not needed for it, since the new vertices go after its own and so keep their
                // order.
                if (b.vertices.size() + s.scratch.size() <= kMaxBatchVertices) join = &b;
                break;
            }
            if (meets(b, box)) break;
        }
    }
    if (!join) {
        // With 128 batches waiting, they are drawn before another is added, which bounds the
        // memory held. No join pointer exists at this point, so the flush cannot leave one
        // dangling.
        if (s.batches.size() >= kMaxLookBack * 4) flushBatch(s, drawCalls);
        if (s.spareBatches.empty()) {
            s.batches.emplace_back();
        } else {
            s.batches.push_back(std::move(s.spareBatches.back()));
            s.spareBatches.pop_back();
        }
        join = &s.batches.back();
        // A spare batch still carries the settings of its last use, so each of them is written
        // here; its vertices and boxes were emptied at the flush.
        join->textured = textured;
        join->textureName = textureName;
        join->programState = programState;
        join->blend = blend;
        join->batchable = batchable;
        join->bounds = box;
    } else {
        join->bounds = join->bounds.unionWithRect(box);
    }
    join->vertices.insert(join->vertices.end(), s.scratch.begin(), s.scratch.end());
    join->boxes.push_back(box);
    // Callers fill scratch again after this, and drawPrimitives counts on finding it empty once a
    // part has been handed over.
    s.scratch.clear();
}

// The world box of vertices (empty for none).
Rect boxOf(const std::vector<Vertex>& vertices) {
    if (vertices.empty()) return Rect();
    float minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
    for (const Vertex& v : vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // A position that is not a number meets everything, so nothing is moved past it.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY) ||
        std::isnan(minX + maxX + minY + maxY))
        return Rect(-1e30f, -1e30f, 2e30f, 2e30f);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

// --- frame ----------------------------------------------------------------------------------

void GLES2RenderBackend::beginFrame() {
    State& s = *_state;
    purgeTextures(s);
    s.targets.clear();
    s.frame.scissorEnabled = false;
    s.frame.stencil.clear();
    s.frame.stencilOverflow = 0;
    layOutFrame(s.frame, _view);
    s.inFrame = true;
    s.currentProgram = 0;
    s.currentBlend = BlendFunc{0xFFFFFFFFu, 0xFFFFFFFFu};
    s.framePixels = 0.0;
    s.targetPixels = 0.0;
    s.opaqueQuads = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, s.frame.fbo);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, s.frame.width, s.frame.height);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearStencil(0);
    glClearDepthf(1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    bindSurface(s.frame);
}

void GLES2RenderBackend::endFrame() {
    State& s = *_state;
    flushBatch(s, _drawCalls);
    if (!s.frame.stencil.empty()) {
        log("gl: %zu stencil level(s) left open at the end of a frame", s.frame.stencil.size());
        s.frame.stencil.clear();
        applyStencil(s.frame);
    }
    s.inFrame = false;
    _drawCallsLastFrame = _drawCalls;
    _drawCalls = 0;
    _quadsLastFrame = _quadsDrawn;
    _quadsDrawn = 0;
    _framePixelsLastFrame = s.framePixels;
    _targetPixelsLastFrame = s.targetPixels;
    _opaqueQuadsLastFrame = s.opaqueQuads;
    // Off-screen no buffer swap ends the frame, so the driver would keep queuing every frame's
    // work (and the memory it holds); finishing here bounds it to one frame.
    if (_offscreen) glFinish();
}

void GLES2RenderBackend::drawQuads(const QuadCommand& command) {
    const V3F_C4B_T2F_Quad* quads = command.getQuads();
    const size_t count = command.getQuadCount();
    if (!quads || count == 0) return;
    State& s = *_state;
    const uint32_t textureName = command.getTextureName();
    const AffineTransform& mv = command.getModelView();
    // An opaque picture is drawn without blending (the same pixels, without reading those
    // under it). One that covers a whole render target makes the target opaque: what was
    // drawn before is drawn first, the cover on its own, and alpha stays 1 from then on.
    const bool opaque = !s.blendOpaque && command.paintsOpaque();
    const BlendFunc blend = opaque ? BlendFunc::DISABLE : command.getBlendType();
    State::Surface& surface = s.current();
    const bool coversTarget = opaque && surface.target && !surface.opaque && !surface.discard &&
                              !surface.scissorEnabled && surface.stencil.empty() &&
                              command.coversOpaquely(Rect(Vec2::ZERO, surface.target->getContentSize()));
    if (coversTarget) flushBatch(s, _drawCalls);
    if (opaque) s.opaqueQuads += count;
    auto emit = [&](const V3F_C4B_T2F& corner) {
        const Vec2 p = mv.apply(corner.vertices);
        s.scratch.push_back({p.x, p.y, corner.texCoords.u, corner.texCoords.v, corner.colors.r, corner.colors.g,
                             corner.colors.b, corner.colors.a});
    };
    // A command of more quads than a batch holds goes in parts.
    const size_t perPart = kMaxBatchVertices / 6;
    for (size_t start = 0; start < count; start += perPart) {
        const size_t end = std::min(count, start + perPart);
        s.scratch.clear();
        s.scratch.reserve((end - start) * 6);
        for (size_t i = start; i < end; ++i) {
            const V3F_C4B_T2F_Quad& q = quads[i];
            emit(q.tl);
            emit(q.bl);
            emit(q.tr);
            emit(q.tr);
            emit(q.bl);
            emit(q.br);
        }
        _quadsDrawn += end - start;
        addToBatch(s, _drawCalls, textureName != 0, textureName, command.getGLProgramState(), blend, boxOf(s.scratch));
    }
    if (coversTarget) {
        flushBatch(s, _drawCalls);
        State::Surface& covered = s.current();
        covered.opaque = true;
        applyStencil(covered);
    }
}

void GLES2RenderBackend::drawPrimitives(PrimitiveMode mode, const V2F_C4F* vertices, size_t count, float size,
                                        const AffineTransform& modelView, const BlendFunc& blend,
                                        GLProgramState* programState) {
    if (!vertices || count == 0) return;
    State& s = *_state;
    // A size that is zero, negative or not finite becomes 1. It is measured in world points, since
    // it is applied after the model-view transform and does not grow with the node's scale.
    const float width = (size > 0.f && std::isfinite(size)) ? size : 1.f;
    std::vector<Vertex>& out = s.scratch;
    out.clear();
    auto push = [&](const Vec2& p, const Color4F& c) {
        out.push_back({p.x, p.y, 0.f, 0.f, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)});
    };
    // Vertices go to the batches in parts of whole primitives that fit one batch.
    auto part = [&]() {
        // Called before each primitive, which adds at most 6 vertices. When the next one might not
        // fit, the vertices so far are handed to a batch; addToBatch empties scratch, which out
        // refers to, and filling starts again.
        if (out.size() + 6 <= kMaxBatchVertices) return;
        addToBatch(s, _drawCalls, false, 0, programState, blend, boxOf(out));
    };
    switch (mode) {
        case PrimitiveMode::TRIANGLES:
            // A last triangle with fewer than three vertices is ignored: 7 vertices give two
            // triangles. The same holds for an odd vertex at the end of a list of lines.
            for (size_t i = 0; i + 2 < count; i += 3) {
                part();
                for (size_t k = 0; k < 3; ++k) push(modelView.apply(vertices[i + k].position), vertices[i + k].color);
            }
            break;
        case PrimitiveMode::LINES:
            // A line is a quad `width` world points across.
            for (size_t i = 0; i + 1 < count; i += 2) {
                const Vec2 a = modelView.apply(vertices[i].position);
                const Vec2 b = modelView.apply(vertices[i + 1].position);
                Vec2 d = b - a;
                const float length = std::sqrt(d.x * d.x + d.y * d.y);
                // Two equal ends give no direction to widen the line in and would divide by zero.
                // The negated test also skips a length that is NaN.
                if (!(length > 0.f)) continue;
                part();
                // Half the width, at right angles to the line. From (0, 0) to (10, 0) with a width
                // of 2, n is (0, 1), so the quad spans y from -1 to 1.
                const Vec2 n(-d.y / length * width * 0.5f, d.x / length * width * 0.5f);
                const Color4F& ca = vertices[i].color;
                const Color4F& cb = vertices[i + 1].color;
                push(a + n, ca);
                push(a - n, ca);
                push(b + n, cb);
                push(b + n, cb);
                push(a - n, ca);
                push(b - n, cb);
            }
            break;
        case PrimitiveMode::POINTS:
            for (size_t i = 0; i < count; ++i) {
                part();
                const Vec2 c = modelView.apply(vertices[i].position);
                // A point is a square with its centre on the transformed position. It stays
                // upright when the node is rotated, because its corners are added after the
                // transform.
                const float h = width * 0.5f;
                const Color4F& col = vertices[i].color;
                push(Vec2(c.x - h, c.y + h), col);
                push(Vec2(c.x - h, c.y - h), col);
                push(Vec2(c.x + h, c.y + h), col);
                push(Vec2(c.x + h, c.y + h), col);
                push(Vec2(c.x - h, c.y - h), col);
                push(Vec2(c.x + h, c.y - h), col);
            }
            break;
    }
    if (!out.empty()) addToBatch(s, _drawCalls, false, 0, programState, blend, boxOf(out));
}

// Belongs to the current surface: a render target begins without a scissor, and the outer
// surface's box comes back when the target ends. Waiting batches are drawn first, so they keep the
// old box.
void GLES2RenderBackend::setScissor(bool enabled, const Rect& worldRect) {
    State& s = *_state;
    flushBatch(s, _drawCalls);
    State::Surface& surface = s.current();
    surface.scissorEnabled = enabled;
    surface.scissorRect = enabled ? worldRect : Rect::ZERO;
    applyScissor(surface);
}

void GLES2RenderBackend::beginStencil(float alphaThreshold, bool inverted) {
    State& s = *_state;
    flushBatch(s, _drawCalls);
    State::Surface& surface = s.current();
    if (surface.stencil.size() >= kMaxStencilLevels) {
        // Deeper levels are not clipped; their begin/end still balance.
        if (surface.stencilOverflow++ == 0) log("gl: more than %zu nested stencil levels", kMaxStencilLevels);
        return;
    }
    State::StencilLevel level;
    // A threshold that is not finite becomes 1, which turns the alpha test off.
    level.threshold = std::isfinite(alphaThreshold) ? alphaThreshold : 1.f;
    level.inverted = inverted;
    level.marking = true;
    surface.stencil.push_back(level);
    // This level's bit starts set everywhere when inverted (the stencil then clears it).
    const GLuint bit = stencilBit(surface.stencil.size());
    // glClear obeys the scissor, and bits left outside it could be stale if the scissor changes
    // while this level is open. It is switched back on after the clear.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_STENCIL_TEST);
    // Limits the clear to this level's bit, so outer levels survive. At level 2, inverted, the
    // mask is 2: clearing to 0xFF sets bit 2 and leaves bit 1 as it was.
    glStencilMask(bit);
    glClearStencil(inverted ? 0xFF : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    applyScissor(surface);
    applyStencil(surface);
}

// Ends the marking phase of the innermost level. The flush draws the shapes that mark the stencil
// before the colour mask opens; without it they would appear on screen.
void GLES2RenderBackend::beginStencilContent() {
    State& s = *_state;
    flushBatch(s, _drawCalls);
    State::Surface& surface = s.current();
    // With an overflow open, the call belongs to a level that was never stacked, so the phase of
    // the deepest real level must not change.
    if (surface.stencilOverflow > 0 || surface.stencil.empty()) return;
    surface.stencil.back().marking = false;
    applyStencil(surface);
}

void GLES2RenderBackend::endStencil() {
    State& s = *_state;
    flushBatch(s, _drawCalls);
    State::Surface& surface = s.current();
    // Levels close in reverse order, so those counted as overflow, opened last, are used up before
    // a real level is popped.
    if (surface.stencilOverflow > 0) {
        --surface.stencilOverflow;
        return;
    }
    if (surface.stencil.empty()) {
        log("gl: endStencil without beginStencil");
        return;
    }
    surface.stencil.pop_back();
    applyStencil(surface);
}

void GLES2RenderBackend::beginRenderTarget(Texture2D* target, const RenderTargetClear& clear) {
    State& s = *_state;
    flushBatch(s, _drawCalls);
    if (s.targets.empty() && !s.inFrame) layOutFrame(s.frame, _view);
    State::Surface surface;
    surface.target = target;
    if (!target || target->getPixelsWide() <= 0 || target->getPixelsHigh() <= 0) {
        surface.discard = true;
        s.targets.push_back(surface);
        return;
    }
    const int w = target->getPixelsWide();
    const int h = target->getPixelsHigh();
    const GLuint colour = uploadTexture(s, target, true);
    State::TargetFramebuffer& fb = s.targetFramebuffers[target->getName()];
    if (!fb.fbo || fb.width != w || fb.height != h) {
        if (!fb.fbo) {
            glGenFramebuffers(1, &fb.fbo);
            glGenRenderbuffers(1, &fb.depthStencil);
        }
        fb.width = w;
        fb.height = h;
        glBindRenderbuffer(GL_RENDERBUFFER, fb.depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fb.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fb.depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fb.depthStencil);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        fb.complete = status == GL_FRAMEBUFFER_COMPLETE;
        if (!fb.complete) log("gl: render target %u is incomplete (0x%x); its draws are dropped", target->getName(), status);
    }
    surface.fbo = fb.fbo;
    surface.discard = !fb.complete;
    surface.width = w;
    surface.height = h;
    surface.viewportX = surface.viewportY = 0;
    surface.viewportW = w;
    surface.viewportH = h;
    // World y up, GL row 0 at the picture's top: the projection is turned upside down.
    const Size points = target->getContentSize();
    const float pw = points.width > 0.f ? points.width : static_cast<float>(w);
    const float ph = points.height > 0.f ? points.height : static_cast<float>(h);
    ortho(surface.projection, 0.f, pw, ph, 0.f);
    surface.originX = 0.f;
    surface.originY = 0.f;
    surface.scaleX = w / pw;
    surface.scaleY = h / ph;
    surface.flipped = true;
    s.targets.push_back(surface);
    bindSurface(s.targets.back());
    if (surface.discard) return;
    GLbitfield mask = 0;
    if (clear.clearColor) {
        glClearColor(clear.color.r, clear.color.g, clear.color.b, clear.color.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clear.clearDepth) {
        glDepthMask(GL_TRUE);
        glClearDepthf(clear.depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clear.clearStencil) {
        glStencilMask(0xFF);
        glClearStencil(clear.stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
}

namespace {

// Reads a render target's pixels back into its texture's memory, then binds the surface in use.
void readBackTarget(State& s, uint64_t& drawCalls, Texture2D& t) {
    s.pendingReadBacks.erase(t.getName());
    auto fb = s.targetFramebuffers.find(t.getName());
    if (fb == s.targetFramebuffers.end() || !fb->second.complete) return;
    // The target may still be in use, with batches waiting that belong in its picture. Drawing
    // them before glReadPixels puts them in the result.
    flushBatch(s, drawCalls);
    const int w = t.getPixelsWide();
    const int h = t.getPixelsHigh();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fb->second.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL's first row is the picture's top row (the target is drawn upside down).
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    t.setRGBA8888Data(pixels.data(), pixels.size());
    // The GL texture already holds these pixels.
    auto it = s.textures.find(t.getName());
    if (it != s.textures.end() && t.getPixelFormat() == Texture2D::PixelFormat::RGBA8888)
        it->second.version = t.getContentVersion();
    bindSurface(s.current());
}

// Reads an uploaded texture's pixels back into its memory through a framebuffer of its own,
// then binds the surface in use.
void readBackUploadedTexture(State& s, uint64_t& drawCalls, Texture2D& t) {
    s.pendingReadBacks.erase(t.getName());
    auto it = s.textures.find(t.getName());
    // The pointer is compared as well as the name, so another texture that had the same name is
    // not mistaken for this one. On failure the texture's memory is left as it is.
    if (it == s.textures.end() || it->second.texture != &t || !it->second.id) {
        log("gl: the pixels of texture %u are gone from the GPU", t.getName());
        return;
    }
    flushBatch(s, drawCalls);
    const int w = t.getPixelsWide();
    const int h = t.getPixelsHigh();
    // Four bytes a pixel is exact here, since uploadTexture hands out this read-back just for
    // textures stored as RGBA bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    GLuint fbo = 0;
    // An uploaded picture has no framebuffer, and GL ES 2 can read a texture's pixels no other
    // way. This one is made for the single read and deleted at once, as such reads are rare.
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, it->second.id, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The first row uploaded (the picture's top row) is GL's first row.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    bindSurface(s.current());
    if (!complete) {
        log("gl: the pixels of texture %u cannot be read back", t.getName());
        return;
    }
    t.setRGBA8888Data(pixels.data(), pixels.size());
    // The GL texture already holds these pixels.
    it->second.version = t.getContentVersion();
}

}  // namespace

void GLES2RenderBackend::endRenderTarget(Texture2D* target) {
    State& s = *_state;
    flushBatch(s, _drawCalls);
    if (s.targets.empty()) {
        log("gl: endRenderTarget without beginRenderTarget");
        return;
    }
    State::Surface surface = s.targets.back();
    s.targets.pop_back();
    if (surface.target != target) log("gl: render targets ended out of order");
    bindSurface(s.current());
    if (!surface.discard && surface.target) {
        surface.target->setOpaqueOnTheGPU(surface.opaque);
        // The pixels stay on the GPU until someone reads them in memory.
        s.pendingReadBacks.insert(surface.target->getName());
        surface.target->setPendingPixels([this](Texture2D& t) { readBackTarget(*_state, _drawCalls, t); });
    }
}

bool GLES2RenderBackend::compileProgram(GLProgram* program, std::string& error) {
    if (!program) {
        error = "no program";
        return false;
    }
    State& s = *_state;
    State::CompiledProgram& compiled = s.programs[program];
    // Releasing first costs no new link when the sources are unchanged: the old one goes to the
    // idle queue, and acquireLink finds it there.
    releaseLink(s, compiled.program.id);
    compiled = State::CompiledProgram();
    s.currentProgram = 0;
    GLuint id = acquireLink(s, program->getVertexSource(), program->getFragmentSource(), error);
    if (!id) {
        // The entry is removed, not marked as failed. The compiled reference is dead from here on.
        s.programs.erase(program);
        return false;
    }
    State::Program& p = compiled.program;
    p.id = id;
    readLocations(id, p.projection, p.sampler, p.threshold, p.modelView, p.ccPMatrix, p.ccMVPMatrix, p.ccMVMatrix);
    // The link that called this bumps the generation right after it returns.
    compiled.generation = program->getLinkGeneration() + 1;
    s.warnedPrograms.erase(program);
    return true;
}

// To be called before a program object is destroyed: entries are keyed by its address, which a
// later object could get. Waiting batches are drawn first, as they may still use it.
void GLES2RenderBackend::releaseProgram(GLProgram* program) {
    State& s = *_state;
    auto it = s.programs.find(program);
    if (it == s.programs.end()) return;
    flushBatch(s, _drawCalls);
    releaseLink(s, it->second.program.id);
    if (s.currentProgram == it->second.program.id) s.currentProgram = 0;
    s.programs.erase(it);
    s.warnedPrograms.erase(program);
}

// Copies the frame as RGBA, top row first. On failure it returns false and leaves the output
// arguments untouched. The frame is read even while a render target is open, and that target is
// bound again afterwards.
bool GLES2RenderBackend::readFramePixels(std::vector<uint8_t>& rgba, int& pixelsWide, int& pixelsHigh) {
    State& s = *_state;
    flushBatch(s, _drawCalls);
    if (_offscreen && !s.frameFbo) return false;
    const int w = _frameWidth;
    const int h = _frameHeight;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    // Clears errors left by earlier calls, so that the check below speaks for this read alone. The
    // limit keeps a driver that reports an error each time from looping forever.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.frame.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) {
        log("gl: the frame's pixels cannot be read");
        glBindFramebuffer(GL_FRAMEBUFFER, s.current().fbo);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.current().fbo);
    // GL reads bottom row first; pictures are stored top row first.
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 3, output row 0 comes from raw row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(h - 1 - y) * row], row);
    pixelsWide = w;
    pixelsHigh = h;
    return true;
}

}  // namespace engine

#else  // no GL ES in this build: the backend cannot be made

#include "engine/base/Log.h"

namespace engine {

// Empty, but it has to be a complete type for the constructor to make one.
struct GLES2RenderBackend::State {};

std::unique_ptr<GLES2RenderBackend> GLES2RenderBackend::create(int, int, bool) {
    log("gl: this build has no GL ES support");
    return nullptr;
}
GLES2RenderBackend::GLES2RenderBackend() : _state(new State()) {}
GLES2RenderBackend::~GLES2RenderBackend() = default;
bool GLES2RenderBackend::init(int, int, bool) { return false; }
void GLES2RenderBackend::setFramebufferSize(int, int) {}
bool GLES2RenderBackend::readFramePixels(std::vector<uint8_t>&, int&, int&) { return false; }
void GLES2RenderBackend::dropTextures() {}
void GLES2RenderBackend::setCountsPixels(bool) {}
void GLES2RenderBackend::setBlendsOpaquePictures(bool) {}
void GLES2RenderBackend::beginFrame() {}
void GLES2RenderBackend::endFrame() {}
void GLES2RenderBackend::drawQuads(const QuadCommand&) {}
void GLES2RenderBackend::drawPrimitives(PrimitiveMode, const V2F_C4F*, size_t, float, const AffineTransform&,
                                        const BlendFunc&, GLProgramState*) {}
void GLES2RenderBackend::setScissor(bool, const Rect&) {}
void GLES2RenderBackend::beginStencil(float, bool) {}
void GLES2RenderBackend::beginStencilContent() {}
void GLES2RenderBackend::endStencil() {}
void GLES2RenderBackend::beginRenderTarget(Texture2D*, const RenderTargetClear&) {}
void GLES2RenderBackend::endRenderTarget(Texture2D*) {}
bool GLES2RenderBackend::compileProgram(GLProgram*, std::string& error) {
    error = "no GL ES support";
    return false;
}
void GLES2RenderBackend::releaseProgram(GLProgram*) {}

}  // namespace engine

#endif  // PENNIVO_HAVE_GLES2

// Plain arithmetic, the same with or without GL ES: the host maps pointers through it.
namespace engine {

Rect GLES2RenderBackend::framePlacement(float frameWidth, float frameHeight, int drawableWidth, int drawableHeight) {
    const float dw = static_cast<float>(drawableWidth);
    const float dh = static_cast<float>(drawableHeight);
    if (!(frameWidth > 0.f) || !(frameHeight > 0.f) || dw <= 0.f || dh <= 0.f) return Rect(0.f, 0.f, dw, dh);
    const float scale = std::min(dw / frameWidth, dh / frameHeight);
    const float w = frameWidth * scale;
    const float h = frameHeight * scale;
    return Rect(0.5f * (dw - w), 0.5f * (dh - h), w, h);
}

}  // namespace engine
