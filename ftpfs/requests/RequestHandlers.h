// Dispatch of kernel requests by function code. The request Parts of the
// daemon (attach and paths, files, directories) install their handlers at
// start-up; a code without a handler answers 50 (not supported).
#pragma once
#include "ftpfs/requests/RequestRecord.h"

namespace skiffd {

// A handler serves one request: it reads its arguments from the record and
// the data buffer (65535 bytes), writes its results there and answers the
// return code (an OS/2 error number, 0 for success). It must not touch the
// record's header.
using RequestHandler = uint16_t (*)(RequestRecord& record, uint8_t* data);

// Installs the handler for a function code (0 to 26); nullptr removes it.
void SetRequestHandler(uint8_t function, RequestHandler handler);
// Serves the request by its function code and answers the return code.
uint16_t DispatchRequest(RequestRecord& record, uint8_t* data);

// What undoes a request that succeeded after its caller had given it up
// (the answer found no one): the open file is closed, the search ended.
// It gets the answered record (outputs filled, return code 0).
using UnansweredHandler = void (*)(RequestRecord& record, uint8_t* data);
void SetUnansweredHandler(uint8_t function, UnansweredHandler handler);
void UndoUnanswered(uint8_t function, RequestRecord& record, uint8_t* data);

}  // namespace skiffd
