// Requests to the CUPS scheduler: the queue's state, its PPD, and a new PPD for it.
#include "scheduler.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "memory_file.h"

namespace {

// Answers every password prompt with "no password": a request the scheduler does not authorise
// fails at once instead of waiting at a terminal.
const char* NoPassword(const char* /*prompt*/, http_t* /*http*/, const char* /*method*/,
                       const char* /*resource*/, void* /*data*/) {
  // Returning null makes libcups treat the prompt as refused.
  return nullptr;
}

// Called when an answer is late: give up.
int GiveUp(http_t* /*http*/, void* /*data*/) { return 0; }

std::string PrinterUri(std::string_view queue) {
  char uri[HTTP_MAX_URI];
  // httpAssembleURIf takes a NUL-terminated string, which a string_view does not promise, so the
  // name is copied first.
  const std::string name(queue);
  // The URI always names localhost at the IPP port, whatever server the connection goes to;
  // HTTP_URI_CODING_ALL has the queue name encoded in the path.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", name.c_str());
  return uri;
}

// "/printers/<queue>.ppd" with every byte but unreserved ones percent-encoded.
std::string PpdResource(std::string_view queue) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string resource = "/printers/";
  for (const char c : queue) {
    // The cast keeps bytes above 127 positive, so they are split into two hex digits: 0xC3 becomes
    // "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      resource += c;
    } else {
      resource += '%';
      // The high nibble, then the low one: a space (0x20) becomes "%20", so "Label Printer" gives
      // "/printers/Label%20Printer.ppd".
      resource += kHexDigits[byte >> 4];
      resource += kHexDigits[byte & 0x0F];
    }
  }
  return resource + ".ppd";
}

ipp_t* NewQueueRequest(ipp_op_t operation, std::string_view queue) {
  // The caller passes the request to cupsDoRequest or cupsDoIORequest, which free it.
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               PrinterUri(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

bool IsAuthorisationFailure(ipp_status_t status) {
  // Each of these four statuses is reported as kExitNotAuthorised.
  return status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
         status == IPP_STATUS_ERROR_NOT_AUTHENTICATED ||
         status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
}

}  // namespace

bool IsQueueName(std::string_view queue) {
  if (queue.empty() || queue.size() > 127) return false;
  for (const char c : queue) {
    const auto byte = static_cast<unsigned char>(c);
    // `byte <= ' '` rejects NUL, every control byte and the space; 127 is DEL. Bytes above 127
    // pass.
    if (byte <= ' ' || byte == 127 || c == '/' || c == '\\' || c == '?' || c == '\'' || c == '"' ||
        c == '#')
      return false;
  }
  return true;
}

Scheduler::~Scheduler() {
  if (http_) httpClose(http_);
}

ExitStatus Scheduler::Connect(std::string* pReason) {
  // Installed before the first request, so no request on this connection can stop at a password
  // prompt.
  cupsSetPasswordCB2(NoPassword, nullptr);
  const char* server = cupsServer();
  // The timeout argument is in milliseconds: 5 s becomes 5000. AF_UNSPEC lets either address
  // family be used.
  http_ = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                       kSchedulerTimeoutSeconds * 1000, nullptr);
  if (!http_) {
    *pReason = std::string("cannot connect to the print scheduler at ") + server;
    return kExitUnreachable;
  }
  // GiveUp returns 0, so libcups stops waiting after 5 s without an answer instead of waiting on.
  httpSetTimeout(http_, kSchedulerTimeoutSeconds, GiveUp, nullptr);
  return kExitDone;
}

ExitStatus Scheduler::ClassifyIppFailure(std::string* pReason) const {
  const ipp_status_t status = cupsLastError();
  const char* text = cupsLastErrorString();
  // The server's own message is preferred; when it is null or empty, the generic text for the
  // status is used.
  const std::string detail = text && *text ? text : ippErrorString(status);
  if (IsAuthorisationFailure(status)) {
    *pReason = "the print scheduler does not allow this user to change the queue (" + detail + ")";
    return kExitNotAuthorised;
  }
  if (status == IPP_STATUS_ERROR_NOT_FOUND) {
    *pReason = "no such queue on the print scheduler";
    return kExitUnknownQueue;
  }
  // A transport error, or a scheduler that says it is unavailable or failed internally, counts as
  // unreachable; the errno text is used when there is one.
  if (httpError(http_) != 0 || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
      status == IPP_STATUS_ERROR_INTERNAL) {
    const int error = httpError(http_);
    *pReason = "the print scheduler did not answer in time (" +
               (error ? std::string(std::strerror(error)) : detail) + ")";
    return kExitUnreachable;
  }
  *pReason = "the print scheduler refused the request (" + detail + ")";
  return kExitNotRegistered;
}

ExitStatus Scheduler::QueueState(std::string_view queue, bool* pPrinting, std::string* pReason) {
  ipp_t* request = NewQueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
  static const char* const kAttributes[] = {"printer-state"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                kAttributes);
  ipp_t* response = cupsDoRequest(http_, request, "/");
  // Statuses up to and including IPP_STATUS_OK_CONFLICTING are successes. ippDelete accepts a null
  // response.
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    ippDelete(response);
    return ClassifyIppFailure(pReason);
  }
  ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
  *pPrinting = state && ippGetInteger(state, 0) == IPP_PSTATE_PROCESSING;
  ippDelete(response);
  return kExitDone;
}

ExitStatus Scheduler::FetchPpd(std::string_view queue, std::string* pPpd, time_t* pModified,
                               std::string* pReason) {
  // cupsGetFd writes the PPD into this descriptor; no path returns early after this point, so the
  // descriptor is always closed below.
  const int fd = NewMemoryFile();
  if (fd < 0) {
    *pReason = std::string("cannot make a memory file: ") + std::strerror(errno);
    return kExitLocalFailure;
  }
  const http_status_t status = cupsGetFd(http_, PpdResource(queue).c_str(), fd);
  // The Last-Modified header of that same GET; when it is missing or empty, the time is 0.
  const char* modified = httpGetField(http_, HTTP_FIELD_LAST_MODIFIED);
  *pModified = modified && *modified ? httpGetDateTime(modified) : 0;
  ExitStatus result = kExitDone;
  if (status == HTTP_STATUS_OK) {
    if (!ReadWholeFile(fd, pPpd)) {
      *pReason = std::string("cannot read the fetched PPD back: ") + std::strerror(errno);
      result = kExitLocalFailure;
    }
  } else if (status == HTTP_STATUS_NOT_FOUND) {
    *pReason = "the queue has no PPD";
    result = kExitPpdUnusable;
  } else if (status == HTTP_STATUS_UNAUTHORIZED || status == HTTP_STATUS_FORBIDDEN) {
    *pReason = "the print scheduler does not let this user read the queue's PPD";
    result = kExitNotAuthorised;
  } else {
    const int error = httpError(http_);
    *pReason = "the print scheduler did not hand out the queue's PPD (" +
               (error ? std::string(std::strerror(error)) : std::string(httpStatus(status))) + ")";
    result = kExitUnreachable;
  }
  close(fd);
  return result;
}

ExitStatus Scheduler::SendPpd(std::string_view queue, std::string_view ppd, std::string* pReason) {
  // The PPD text is put into a memory file, whose contents cupsDoIORequest sends after the
  // request; -1 asks for no output to be saved.
  const int fd = MemoryFileWith(ppd);
  if (fd < 0) {
    *pReason = std::string("cannot make a memory file: ") + std::strerror(errno);
    return kExitLocalFailure;
  }
  ipp_t* request = NewQueueRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, queue);
  ipp_t* response = cupsDoIORequest(http_, request, "/admin/", fd, -1);
  close(fd);
  // The same success bound as in QueueState.
  const bool sent = response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
  ippDelete(response);
  return sent ? kExitDone : ClassifyIppFailure(pReason);
}
