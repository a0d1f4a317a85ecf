// The GLX calls of JUCE's OpenGL module, compiled into the JUCE library in place of libGL's (see
// cmake/patches/juce_opengl_runtime_gl.patch): each forwards to libGL, which the first call loads.
// Nothing that loads the plug-in's library then needs libGL; only an editor that attaches an
// OpenGL context does, on the thread that attaches it. Without libGL every call fails as GLX
// reports failure, and JUCE's context stays unattached.

#include <GL/glx.h>
#include <dlfcn.h>

#define QRV_GLX_FORWARDER __attribute__ ((visibility ("hidden")))

namespace
{
    void* _libGL()
    {
        static void* const handle = dlopen ("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
        return handle;
    }

    template <typename Function>
    Function _resolve (const char* name)
    {
        auto* library = _libGL();
        return library != nullptr ? reinterpret_cast<Function> (dlsym (library, name)) : nullptr;
    }
}

extern "C"
{
QRV_GLX_FORWARDER GLXFBConfig* glXChooseFBConfig (Display* display, int screen, const int* attributes, int* count)
{
    static const auto function = _resolve<GLXFBConfig* (*) (Display*, int, const int*, int*)> ("glXChooseFBConfig");
    if (function != nullptr)
        return function (display, screen, attributes, count);
    if (count != nullptr)
        *count = 0;
    return nullptr;
}

QRV_GLX_FORWARDER XVisualInfo* glXGetVisualFromFBConfig (Display* display, GLXFBConfig config)
{
    static const auto function = _resolve<XVisualInfo* (*) (Display*, GLXFBConfig)> ("glXGetVisualFromFBConfig");
    return function != nullptr ? function (display, config) : nullptr;
}

QRV_GLX_FORWARDER GLXContext glXCreateNewContext (Display* display, GLXFBConfig config, int renderType,
                                                  GLXContext shareWith, Bool direct)
{
    static const auto function = _resolve<GLXContext (*) (Display*, GLXFBConfig, int, GLXContext, Bool)> ("glXCreateNewContext");
    return function != nullptr ? function (display, config, renderType, shareWith, direct) : nullptr;
}

QRV_GLX_FORWARDER void glXDestroyContext (Display* display, GLXContext context)
{
    static const auto function = _resolve<void (*) (Display*, GLXContext)> ("glXDestroyContext");
    if (function != nullptr)
        function (display, context);
}

QRV_GLX_FORWARDER Bool glXMakeCurrent (Display* display, GLXDrawable drawable, GLXContext context)
{
    static const auto function = _resolve<Bool (*) (Display*, GLXDrawable, GLXContext)> ("glXMakeCurrent");
    return function != nullptr ? function (display, drawable, context) : False;
}

QRV_GLX_FORWARDER GLXContext glXGetCurrentContext()
{
    static const auto function = _resolve<GLXContext (*)()> ("glXGetCurrentContext");
    return function != nullptr ? function() : nullptr;
}

QRV_GLX_FORWARDER void glXSwapBuffers (Display* display, GLXDrawable drawable)
{
    static const auto function = _resolve<void (*) (Display*, GLXDrawable)> ("glXSwapBuffers");
    if (function != nullptr)
        function (display, drawable);
}

QRV_GLX_FORWARDER __GLXextFuncPtr glXGetProcAddress (const GLubyte* name)
{
    static const auto function = _resolve<__GLXextFuncPtr (*) (const GLubyte*)> ("glXGetProcAddress");
    return function != nullptr ? function (name) : nullptr;
}
}
