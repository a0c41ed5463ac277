// Leak-checker settings for the tests that draw offscreen through Mesa, linked into their
// executables. Mesa's driver leaves behind a thread-local block of a library it has unloaded, and
// the leak checker crashes on it when it scans thread-local storage at exit; so these tests do
// not scan it. Without that scan the dynamic loader's own records of loaded libraries read as
// unreferenced, and so does SDL's per-thread error and audio state, and the locks that OpenSSL makes
// when it is loaded (executables that link the network layers): they are not leaks, and are
// suppressed.

extern "C" {

// The leak checker looks these hooks up by name.
const char* __lsan_default_options() {  // NOLINT(bugprone-reserved-identifier)
    return "use_tls=0";
}

const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    return "leak:add_to_global_resize\n"
           "leak:_dl_map_object_deps\n"
           "leak:_dl_new_object\n"
           "leak:_dl_check_map_versions\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libcrypto.so\n";
}

}  // extern "C"
