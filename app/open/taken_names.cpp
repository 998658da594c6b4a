#include "app/open/taken_names.h"

#include "app/open/field_names.h"
#include "app/queue/queue_view.h"
#include "app/window/ansi_text.h"
#include "conversion/queue_request.h"
#include "conversion/request_platform.h"
#include "conversion/user_texts.h"

namespace {

// The refusals of one field's names.
struct FieldNotices {
    const char* unsupported;
    const char* tooLong;
};

const FieldNotices kSourceNotices = {kUnsupportedInSource, kSourceTooLong};
const FieldNotices kDestinationNotices = {kUnsupportedInDestination, kDestinationTooLong};

// The given name as the converter will receive it; a name the code page
// cannot hold exactly, or only in more than 259 bytes (a double-byte code
// page has two for many characters), is refused as Go would refuse it.
bool ToPickedPath(const wchar_t* picked, char (&path)[kPathSize], const FieldNotices& notices)
{
    switch (ToAnsi(picked, path)) {
    case AnsiForm::Exact:
        return true;
    case AnsiForm::Unsupported:
        ShowRequestNotice(notices.unsupported, NoticeKind::Failure);
        return false;
    case AnsiForm::TooLong:
        ShowRequestNotice(notices.tooLong, NoticeKind::Failure);
        return false;
    }
    return false;
}

}  // namespace

bool TakeSource(HWND dialog, AppState& state, const wchar_t* source, std::size_t extensionOffset)
{
    char path[kPathSize];
    if (!ToPickedPath(source, path, kSourceNotices))
        return false;
    LeaveQueue(dialog, state);
    // A new recording: the last single run's row goes too.
    LoadQueueModel(RecordingQueue());
    ShowTakenSource(dialog, state, path, source, extensionOffset);
    return true;
}

bool TakeDestination(HWND dialog, AppState& state, const wchar_t* destination)
{
    char path[kPathSize];
    if (!ToPickedPath(destination, path, kDestinationNotices))
        return false;
    ShowTakenDestination(dialog, state, path);
    return true;
}
