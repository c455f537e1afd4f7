// Keeps a static library valid while its folders hold no sources of their own.
namespace velmora_build { int emptyTranslationUnit = 0; }
