// The names a source proposes, whichever way it came: typed or pasted into
// the Source field, it gives the Destination and the tmp file line as a
// picked one does, until the user names a destination of their own.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "window/main_window_fixture.h"

namespace {

// What the user does, in order. "{}" in a name is the program's folder,
// where the files picked are made first. DropTwo makes NAME1.wav and
// NAME2.wav and drops both: a queue of two.
enum class Action {
    PickSource,
    TypeSource,
    PasteSource,
    TypeDestination,
    PickDestination,
    DropTwo
};

struct Step {
    Action action;
    std::wstring name;  // typed over all of the field's text; empty clears it
};

struct FieldsCase {
    const char* name;
    std::vector<Step> steps;
    // The fields afterwards; "{}" is the folder.
    std::wstring source;
    std::wstring destination;
    const char* tmpFile;  // the report's tmp file line when Go runs
    const char* refusal;  // what Go says instead, or nullptr
};

void PrintTo(const FieldsCase& row, std::ostream* out)
{
    *out << row.name;
}

std::wstring InFolder(const std::wstring& name, const std::string& folder)
{
    std::wstring named = name;
    std::size_t at = named.find(L"{}");
    if (at != std::wstring::npos)
        named.replace(at, 2, Widened(folder));
    return named;
}

std::string Narrowed(const std::wstring& text)
{
    std::string narrow(text.size() * 2 + 1, '\0');
    int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0],
                                     static_cast<int>(narrow.size()), nullptr, nullptr);
    narrow.resize(length > 0 ? static_cast<std::size_t>(length) - 1 : 0);
    return narrow;
}

bool SelectAll(HWND edit)
{
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(edit, EM_SETSEL, 0, -1, SMTO_NORMAL, kWaitMs, &ignored) != 0;
}

class FieldNames : public MainWindow, public testing::WithParamInterface<FieldsCase> {
protected:
    // As a user replaces a field's text: all of it selected, then typed key
    // by key (a backspace for none), or pasted.
    void TypeOver(int id, const std::wstring& text)
    {
        HWND field = Item(id);
        ASSERT_TRUE(SelectAll(field));
        TypeUnicode(field, text.empty() ? std::wstring(L"\b") : text);
        ASSERT_TRUE(WaitForUnicodeText(field, text)) << Text(field);
    }

    void PasteOver(int id, const std::wstring& text)
    {
        HWND field = Item(id);
        ASSERT_TRUE(SelectAll(field));
        ASSERT_TRUE(Paste(field, text));
        ASSERT_TRUE(WaitForUnicodeText(field, text)) << Text(field);
    }

    void Do(const Step& step)
    {
        std::wstring name = InFolder(step.name, folder);
        switch (step.action) {
        case Action::PickSource:
            ASSERT_TRUE(CreateSmallFile(name));
            PickSource(Narrowed(name));
            break;
        case Action::PickDestination:
            PickDestination(Narrowed(name));
            break;
        case Action::TypeSource:
            TypeOver(IDC_SOURCE, name);
            break;
        case Action::PasteSource:
            PasteOver(IDC_SOURCE, name);
            break;
        case Action::TypeDestination:
            TypeOver(IDC_DEST, name);
            break;
        case Action::DropTwo: {
            std::vector<std::wstring> two = {name + L"1.wav", name + L"2.wav"};
            for (const std::wstring& recording : two)
                ASSERT_TRUE(CreateSmallFile(recording));
            ASSERT_TRUE(DropFiles(program, dialog, two));
            ASSERT_TRUE(WaitForText(Item(IDC_SOURCE), QueueLine(2)))
                << Text(Item(IDC_SOURCE));
            break;
        }
        }
    }
};

}  // namespace

TEST_P(FieldNames, FollowTheSourceUntilTheUserNamesTheDestination)
{
    const FieldsCase& c = GetParam();
    for (const Step& step : c.steps) {
        Do(step);
        if (HasFatalFailure())
            return;
    }

    std::wstring source = InFolder(c.source, folder);
    std::wstring destination = InFolder(c.destination, folder);
    EXPECT_EQ(UnicodeText(Item(IDC_SOURCE)), source);
    EXPECT_EQ(UnicodeText(Item(IDC_DEST)), destination);
    if (c.refusal) {
        std::optional<Notice> notice = Go();
        ASSERT_TRUE(notice) << "no notice";
        EXPECT_EQ(SeenOf(*notice), (Seen{"Error", c.refusal, NoticeIcon::Warning, dialog}));
        EXPECT_TRUE(DismissNotice(*notice));
        return;
    }
    std::string ansiSource = Narrowed(source);
    std::string ansiDestination = Narrowed(destination);
    std::string tmpFile = Narrowed(InFolder(Widened(c.tmpFile), folder));
    EXPECT_TRUE(SameText(RunToDone(), DoneReport("", ansiSource, ansiDestination, tmpFile,
                                             Echo({ansiSource, ansiDestination}))));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FieldNames,
    testing::Values(
        // The tape image made a minute ago is not the one a new source aims at.
        FieldsCase{"PickThenType",
                   {{Action::PickSource, L"{}\\take1.wav"}, {Action::TypeSource, L"take2.wav"}},
                   L"take2.wav", L"take2.cdt", "take2.tmp", nullptr},
        FieldsCase{"PickThenPaste",
                   {{Action::PickSource, L"{}\\take1.wav"},
                    {Action::PasteSource, L"{}\\side b.voc"}},
                   L"{}\\side b.voc", L"{}\\side b.cdt", "{}\\side b.tmp", nullptr},
        FieldsCase{"TypeThenType",
                   {{Action::TypeSource, L"take1.wav"}, {Action::TypeSource, L"take2"}},
                   L"take2", L"take2.cdt", "take2.tmp", nullptr},
        // Once named by hand, a destination stays; with both typed there is
        // no tmp file, as at start.
        FieldsCase{"TypedDestinationThenNewSource",
                   {{Action::TypeSource, L"take1.wav"},
                    {Action::TypeDestination, L"mine.cdt"},
                    {Action::TypeSource, L"take2.wav"}},
                   L"take2.wav", L"mine.cdt", "", nullptr},
        FieldsCase{"TypedDestinationAfterATypedSource",
                   {{Action::TypeSource, L"take1.wav"}, {Action::TypeDestination, L"mine.cdt"}},
                   L"take1.wav", L"mine.cdt", "", nullptr},
        FieldsCase{"PickedDestinationThenTypedSource",
                   {{Action::PickSource, L"{}\\take1.wav"},
                    {Action::PickDestination, L"{}\\mine.cdt"},
                    {Action::TypeSource, L"take2.wav"}},
                   L"take2.wav", L"{}\\mine.cdt", "", nullptr},
        // A picked source keeps its tmp file, whatever destination follows.
        FieldsCase{"PickedSourceThenTypedDestination",
                   {{Action::PickSource, L"{}\\take1.wav"},
                    {Action::TypeDestination, L"mine.cdt"}},
                   L"{}\\take1.wav", L"mine.cdt", "{}\\take1.tmp", nullptr},
        // A pick proposes the destination again, as designed, and typing
        // follows it from there.
        FieldsCase{"PickAfterATypedDestination",
                   {{Action::TypeSource, L"take1.wav"},
                    {Action::TypeDestination, L"mine.cdt"},
                    {Action::PickSource, L"{}\\take2.wav"},
                    {Action::TypeSource, L"take3.wav"}},
                   L"take3.wav", L"take3.cdt", "take3.tmp", nullptr},
        // A queue between them, left by a pick: the source typed after it
        // proposes again, whatever was named before the queue.
        FieldsCase{"TypedPickedQueuedThenTyped",
                   {{Action::TypeSource, L"take1.wav"},
                    {Action::PickSource, L"{}\\take2.wav"},
                    {Action::DropTwo, L"{}\\side"},
                    {Action::PickSource, L"{}\\take3.wav"},
                    {Action::TypeSource, L"take4.wav"}},
                   L"take4.wav", L"take4.cdt", "take4.tmp", nullptr},
        FieldsCase{"TypedDestinationQueuedThenTyped",
                   {{Action::TypeSource, L"take1.wav"},
                    {Action::TypeDestination, L"mine.cdt"},
                    {Action::DropTwo, L"{}\\side"},
                    {Action::PickSource, L"{}\\take2.wav"},
                    {Action::TypeSource, L"take3.wav"}},
                   L"take3.wav", L"take3.cdt", "take3.tmp", nullptr},
        FieldsCase{"ClearedDestinationStaysEmpty",
                   {{Action::TypeSource, L"take1.wav"}, {Action::TypeDestination, L""}},
                   L"take1.wav", L"", "", "Destination file missing"},
        FieldsCase{"ClearedDestinationFollowsTheNextSource",
                   {{Action::TypeSource, L"take1.wav"},
                    {Action::TypeDestination, L"mine.cdt"},
                    {Action::TypeDestination, L""},
                    {Action::TypeSource, L"take2.wav"}},
                   L"take2.wav", L"take2.cdt", "take2.tmp", nullptr},
        // No ".cdt" for a source that is not there.
        FieldsCase{"ClearedSource",
                   {{Action::PickSource, L"{}\\take1.wav"}, {Action::TypeSource, L""}},
                   L"", L"", "", "Source file missing"},
        // Its name is proposed as typed, so that Go names the source as what
        // to mend, not a destination that is a look-alike.
        FieldsCase{"SourceOutsideTheCodePage",
                   {{Action::TypeSource, L"\x0141\x00F3\x0064\x017A.wav"}},
                   L"\x0141\x00F3\x0064\x017A.wav", L"\x0141\x00F3\x0064\x017A.cdt", "",
                   "Unsupported character in source path"}),
    RowName());
