/*
 * Creates an OpenGL ES 2 context through EGL without any window or surface, for drawing
 * off-screen. A failing create logs the reason, copies it to the caller's string if there is one,
 * and returns null; on success the context is already current on the calling thread. The object
 * owns both the display connection and the context, and its destructor closes them. In a build
 * without PENNIVO_HAVE_EGL, create always fails.
 */
#include "host/offscreen/EglOffscreenContext.h"

#ifdef PENNIVO_HAVE_EGL

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace host {

namespace {

// Lists are separated by spaces and one name can begin another, so strstr alone is not enough:
// EGL_KHR_image is also found inside EGL_KHR_image_base, where the character after the match is
// "_" and the search goes on.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[length] == ' ' || p[length] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// eglGetError also resets the stored error, so this must be called once, straight after the call
// that failed.
std::string hexError() {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04x", static_cast<unsigned>(eglGetError()));
    return buffer;
}

std::unique_ptr<EglOffscreenContext> fail(std::string* error, const std::string& why) {
    engine::log("egl: %s", why.c_str());
    if (error) *error = why;
    return nullptr;
}

}  // namespace

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::create(std::string* error) {
    // Asked without a display, EGL lists its client extensions, or returns null where it does not
    // support that query; hasExtension takes null as not available.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        return fail(error, "the surfaceless platform (EGL_MESA_platform_surfaceless) is not available");
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail(error, "eglGetPlatformDisplayEXT is missing");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail(error, "no surfaceless display");
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        return fail(error, "eglInitialize failed (" + hexError() + ")");
    }
    // From here on result owns the initialised display, so the failure returns below close it
    // through the destructor.
    std::unique_ptr<EglOffscreenContext> result(new EglOffscreenContext());
    result->_display = display;
    const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!hasExtension(displayExtensions, "EGL_KHR_surfaceless_context")) {
        return fail(error, "EGL_KHR_surfaceless_context is not available");
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(error, "GL ES is not available through EGL");

    // A config is only needed for its renderable type; no surface is ever made from it.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // The surface type of 0 matters: left out, it would default to EGL_WINDOW_BIT and could rule
    // out usable configs. eglChooseConfig also succeeds with a count of 0 when nothing matches,
    // hence the second test.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        if (!hasExtension(displayExtensions, "EGL_KHR_no_config_context")) {
            return fail(error, "no GL ES 2 config");
        }
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return fail(error, "eglCreateContext failed (" + hexError() + ")");
    }
    result->_context = context;
    if (!result->makeCurrent()) return fail(error, "the context cannot be made current");
    // glGetString needs a current context, so makeCurrent has to come first.
    const GLubyte* renderer = glGetString(GL_RENDERER);
    result->_rendererName = renderer ? reinterpret_cast<const char*>(renderer) : "";
    engine::log("egl: surfaceless EGL %d.%d, GL ES context on %s", major, minor, result->_rendererName.c_str());
    return result;
}

EglOffscreenContext::~EglOffscreenContext() {
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    if (!display) return;
    // The context is released from this thread first, since EGL puts off destroying one that is
    // still current. _context is null when create failed before making it.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_context) eglDestroyContext(display, static_cast<EGLContext>(_context));
    eglTerminate(display);
    eglReleaseThread();
}

bool EglOffscreenContext::makeCurrent() {
    // Without surfaces there is no default framebuffer, so drawing needs a framebuffer object.
    return eglMakeCurrent(static_cast<EGLDisplay>(_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          static_cast<EGLContext>(_context)) == EGL_TRUE;
}

}  // namespace host

#else  // no EGL in this build

#include "engine/base/Log.h"

namespace host {

// Fails in the same way as the EGL variant, so callers need no build check of their own.
std::unique_ptr<EglOffscreenContext> EglOffscreenContext::create(std::string* error) {
    engine::log("egl: this build has no EGL / GL ES support");
    if (error) *error = "this build has no EGL / GL ES support";
    return nullptr;
}

EglOffscreenContext::~EglOffscreenContext() = default;

bool EglOffscreenContext::makeCurrent() { return false; }

}  // namespace host

#endif  // PENNIVO_HAVE_EGL
