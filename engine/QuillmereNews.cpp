#include "QuillmereEQ.h"

// The news fetcher's life with the processor: started last in construction, stopped first in
// destruction.

void QuillmereEQ::startNewsFetcher()
{
}

QuillmereEQ::~QuillmereEQ() = default;
