// The one source of the target that only precompiles the test programs' headers. It defines
// nothing: a symbol here would exist once per target that compiles this file.
