// fontconfig keeps its configuration and cache for the life of the process
// (FcFini is never called: the host may use fontconfig too). The same line as
// tools/lsan.supp, built in so that this test program needs no options.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}
