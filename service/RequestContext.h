#pragma once

// Base of the records a multi-step service request keeps between its pages (lists and texts that
// its answer handler fills and writes at the end). The request object owns its context and
// deletes it through this base when the request ends, also when it ends without an answer.
// Lives and dies on the request's thread.
class RequestContext
{
public:
    RequestContext() = default;
    virtual ~RequestContext();
    RequestContext(const RequestContext &) = delete;
    RequestContext &operator=(const RequestContext &) = delete;
};
