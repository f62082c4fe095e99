// fontconfig keeps the font patterns it matched in caches it never frees; the leak checker of the
// sanitizer build would report them once a control has laid out text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
