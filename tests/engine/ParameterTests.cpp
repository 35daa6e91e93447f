#include "QuillmereEQ.h"

#include <gtest/gtest.h>

TEST (Smoke, ProcessorBuilds)
{
    QuillmereEQ processor;
    EXPECT_EQ (processor.getName(), "Quillmere EQ");
}
