#pragma once

// Request framing and one request-reply exchange with the controller. Base class of the diagram
// view and of every dialog that talks to the controller; it holds no data of its own.
class CProtocol
{
public:
    CProtocol() = default;
    virtual ~CProtocol() = default;
};
