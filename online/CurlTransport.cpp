// The transfer module's libcurl side (built apart from the online library, see HttpTransport.h).
#include "online/HttpTransport.h"
#include "platform/ProgramModule.h"

#include <curl/curl.h>
#include <memory>

namespace online {
namespace {

struct CurlCleanup {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistCleanup {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl takes any return other than the full byte count as a write error and ends the transfer,
// so a refusal by the events object becomes 0.
size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    const size_t n = size * count;
    return static_cast<IHttpExchangeEvents*>(user)->OnBody(data, n) ? n : 0;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    const size_t n = size * count;
    static_cast<IHttpExchangeEvents*>(user)->OnHeader(data, n);
    return n;
}

// A negative count from the source aborts the transfer; 0 tells libcurl that the body is finished.
size_t OnUploadRead(char* out, size_t size, size_t count, void* user)
{
    const long long n = static_cast<IHttpExchangeEvents*>(user)->OnUploadRead(out, size * count);
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// A non-zero return aborts the transfer. libcurl calls this also while no bytes move, which lets
// the events object notice a stall or a cancel.
int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t ulNow)
{
    return static_cast<IHttpExchangeEvents*>(user)->OnProgress(dlTotal, dlNow, ulNow) ? 0 : 1;
}

class CCurlTransport final : public IHttpTransport {
public:
    CCurlTransport() : m_ready(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

    long Perform(const HttpExchange& x, IHttpExchangeEvents& events) override
    {
        if (!m_ready)
            return kNoHandle;
        std::unique_ptr<CURL, CurlCleanup> h(curl_easy_init());
        std::unique_ptr<curl_slist, SlistCleanup> list;
        for (const std::string& line : x.headers) {
            // curl_slist_append returns the list's head, the same pointer again from the second
            // line on. Ownership is therefore released before reset, which would otherwise free
            // the list still in use; on null the old list stays owned and is freed on return.
            curl_slist* grown = curl_slist_append(list.get(), line.c_str());
            if (!grown)
                return kNoHandle;
            (void)list.release();
            list.reset(grown);
        }
        if (!h)
            return kNoHandle;
        CURL* c = h.get();
        curl_easy_setopt(c, CURLOPT_URL, x.url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is handed back as its 3xx status, so no request goes on to an address the
        // caller has not checked.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // Without this libcurl may use signals to time out name lookups, which can crash a program
        // with several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!x.caFile.empty())
            curl_easy_setopt(c, CURLOPT_CAINFO, x.caFile.c_str());
        curl_easy_setopt(c, CURLOPT_USERAGENT, "VorelPDF");
        // Advertise only the encodings this build can decode.
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, x.connectMs);
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, x.totalMs);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &events);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &events);
        // Progress calls are off by default; without this line OnProgress would not run.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &events);
        if (list)
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
        if (x.largeBuffer) {
            curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 65536L);
            curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 65536L);
        }
        // A status of 400 or above then makes the transfer itself fail, so Perform returns 0
        // instead of, say, 404.
        if (x.failOnError)
            curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        if (x.post) {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            if (x.uploadSize >= 0) {
                curl_easy_setopt(c, CURLOPT_READFUNCTION, OnUploadRead);
                curl_easy_setopt(c, CURLOPT_READDATA, &events);
                curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(x.uploadSize));
            } else {
                // libcurl does not copy the body, so x must stay alive until curl_easy_perform
                // returns. The explicit size lets the body contain zero bytes.
                curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(x.body.size()));
                curl_easy_setopt(c, CURLOPT_POSTFIELDS, x.body.data());
            }
        }
        const CURLcode rc = curl_easy_perform(c);
        // Only a failed host lookup or connect counts as no connection. A timeout, even while
        // connecting, or an abort from a callback gives 0.
        if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST)
            return kNoConnection;
        if (rc != CURLE_OK)
            return 0;
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

private:
    const bool m_ready;
};

} // namespace
} // namespace online

VOREL_MODULE_ENTRY online::IHttpTransport* VorelHttpTransport(int version)
{
    return ModuleInterfaceFor<online::IHttpTransport, online::CCurlTransport>(version);
}
