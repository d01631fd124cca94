#pragma once
// Operations the engine calls back on the application's objects during long work.

// Asked now and then during a write; nonzero lets the engine report progress and check for cancel.
class IEnginePause {
public:
    virtual ~IEnginePause() = default;
    virtual int NeedToPause() = 0; // nonzero: report progress and check for cancel now
};

// Progress sink of a long engine operation; IsCancelled nonzero stops it.
class CTransferCallback {
public:
    virtual ~CTransferCallback() = default;
    virtual int IsCancelled() = 0; // nonzero: stop the operation (it then fails)
    virtual void SetRange(float lower, float upper) = 0;
    virtual void SetPos(float pos) = 0;
};
