# QM_SANITIZE=thread builds everything (JUCE included) with ThreadSanitizer;
# QM_SANITIZE=address builds with AddressSanitizer and UndefinedBehaviorSanitizer.
if(QM_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(QM_SANITIZE STREQUAL "address")
    # UndefinedBehaviorSanitizer stays recoverable so that tools/sanitizers/ubsan.supp can
    # silence findings inside JUCE; the tests run with halt_on_error=1.
    add_compile_options(-fsanitize=address,undefined -g -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT QM_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QM_SANITIZE must be empty, thread or address")
endif()
