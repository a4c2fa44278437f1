// Preloaded into the client under test: whenever GnuTLS loads the system trust, the CA file
// named by KESTU_E2E_CA_FILE is added to it. Verification is untouched, so a certificate that
// this CA did not issue is still refused.
#include <dlfcn.h>
#include <gnutls/x509.h>

#include <cstdlib>

extern "C" int gnutls_x509_trust_list_add_system_trust(gnutls_x509_trust_list_t list, unsigned int tl_flags,
                                                       unsigned int tl_vflags) {
  using Fn = int (*)(gnutls_x509_trust_list_t, unsigned int, unsigned int);
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "gnutls_x509_trust_list_add_system_trust"));
  int added = real ? real(list, tl_flags, tl_vflags) : 0;
  const char* file = std::getenv("KESTU_E2E_CA_FILE");
  if (file != nullptr && *file != '\0') {
    const int more = gnutls_x509_trust_list_add_trust_file(list, file, nullptr, GNUTLS_X509_FMT_PEM, tl_flags, tl_vflags);
    if (more > 0) added = (added > 0 ? added : 0) + more;
  }
  return added;
}
