/* The test's launcher on a Wayland compositor: asks the compositor of $WAYLAND_DISPLAY for an
 * xdg-activation token, as a launcher does before it starts or activates a program, and prints
 * it. The program that is handed the token passes it back with its request for the focus, and
 * the compositor then grants it.
 *   wl_activation_token [<app id>]
 * Exit status 1 when there is no compositor or it offers no xdg-activation. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"

static struct xdg_activation_v1* activation;
static char* token;

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
    activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static void on_done(void* data, struct xdg_activation_token_v1* t, const char* value) {
  (void)data;
  (void)t;
  token = strdup(value);
}

static const struct xdg_activation_token_v1_listener token_listener = {on_done};

int main(int argc, char** argv) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "wl_activation_token: no Wayland compositor at $WAYLAND_DISPLAY\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!activation) {
    fprintf(stderr, "wl_activation_token: the compositor offers no %s\n", xdg_activation_v1_interface.name);
    return 1;
  }
  struct xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation);
  xdg_activation_token_v1_add_listener(request, &token_listener, NULL);
  if (argc > 1) xdg_activation_token_v1_set_app_id(request, argv[1]);
  xdg_activation_token_v1_commit(request);
  while (!token && wl_display_dispatch(display) != -1) {
  }
  if (!token) {
    fprintf(stderr, "wl_activation_token: the compositor gave no token\n");
    return 1;
  }
  printf("%s\n", token);
  free(token);
  xdg_activation_token_v1_destroy(request);
  xdg_activation_v1_destroy(activation);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return 0;
}
