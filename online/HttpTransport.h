#pragma once
// The transfer module: libcurl (and the TLS, name and proxy libraries behind it) loaded on the
// first request rather than at every start. HttpClient.cpp decides what is sent and what counts
// as a reply; the module only moves the bytes of one exchange and reports them as they come.

#include <cstddef>
#include <string>
#include <vector>

namespace online {

// One request as the module makes it. Only http and https are spoken, redirects are not
// followed, and the peer's certificate and host name are always verified.
struct HttpExchange {
    std::string url;
    std::string caFile;               // the only authority trusted when not empty
    std::vector<std::string> headers; // whole header lines
    bool post = false;
    std::string body;          // the POST body when no upload length is given
    long long uploadSize = -1; // >= 0: a POST body of this many bytes, read through OnUploadRead
    long connectMs = 0, totalMs = 0;
    bool largeBuffer = false; // 64 KB blocks (downloads, uploads)
    bool failOnError = false; // a status of 400 or more ends the transfer before its body
};

// What the module reports while an exchange runs, on the calling thread.
class IHttpExchangeEvents {
public:
    // One header line as received (line break included).
    virtual void OnHeader(const char* data, size_t size) = 0;
    // A block of the body; false ends the transfer.
    virtual bool OnBody(const char* data, size_t size) = 0;
    // Fills out with up to room bytes of the upload; the count, 0 at its end, -1 to abort.
    virtual long long OnUploadRead(char* out, size_t room) = 0;
    // Bytes moved so far; false ends the transfer.
    virtual bool OnProgress(long long downloadTotal, long long downloaded, long long uploaded) = 0;

protected:
    ~IHttpExchangeEvents() = default;
};

class IHttpTransport {
public:
    // Raised whenever a member's meaning changes; a module of another version is not used.
    static constexpr int kVersion = 1;
    // The exchange's HTTP status; kNoConnection when no connection was made, kNoHandle when
    // the request could not be set up, 0 on any other failure.
    static constexpr long kNoConnection = -2;
    static constexpr long kNoHandle = -3;
    virtual long Perform(const HttpExchange& exchange, IHttpExchangeEvents& events) = 0;

protected:
    ~IHttpTransport() = default;
};

// The module's file and its entry: IHttpTransport* VorelHttpTransport(int version), null for a
// version it does not speak.
inline constexpr const char* kHttpModuleFile = "vorel_online_http.so";
inline constexpr const char* kHttpModuleEntry = "VorelHttpTransport";

// The transport, loading the module on the first call; null (with the reason for the log in
// *logText) when it is missing or does not load.
IHttpTransport* LoadHttpTransport(std::string* logText = nullptr);
// True when the module's file is where the program looks for it; loads nothing.
bool HttpTransportPresent();

} // namespace online
