#include "QuillmereEQ.h"

// The news fetcher's life with the processor: started last in construction, stopped first in
// destruction.

void QuillmereEQ::startNewsFetcher()
{
    // Reads "VC-pn1" to "VC-pn3" and starts the background fetch when the news are enabled.
    newsFetcher.start();
}

QuillmereEQ::~QuillmereEQ()
{
    // Returns promptly even while a request is in flight: the fetch gives up as soon as it is
    // asked to stop.
    newsFetcher.stopThread (-1);
}
