# The catalogue test runs lupdate over the sources (into a temporary file, never over the
# catalogue) and lrelease on a small catalogue of its own.
target_compile_definitions(i18n_catalogue PRIVATE
    VELMORA_LUPDATE="$<TARGET_FILE:Qt6::lupdate>"
    VELMORA_LRELEASE="$<TARGET_FILE:Qt6::lrelease>")
