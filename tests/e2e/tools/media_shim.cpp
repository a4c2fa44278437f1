// Test only, preloaded into the client: wherever the client turns on media streams, WebKit's
// own fake microphone and camera are turned on with them, so that getUserMedia has devices to
// ask about on a machine that has none. The permission question stays the client's.
#include <dlfcn.h>

extern "C" {

struct _WebKitSettings;
void g_object_set(void* object, const char* first_property, ...);

void webkit_settings_set_enable_media_stream(_WebKitSettings* settings, int enabled) {
  using Fn = void (*)(_WebKitSettings*, int);
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "webkit_settings_set_enable_media_stream"));
  real(settings, enabled);
  g_object_set(settings, "enable-mock-capture-devices", enabled, nullptr);
}

}  // extern "C"
