#pragma once

#include <cstddef>

// The converter's output as a console shows it, in UTF-8. A carriage return
// that no line feed follows takes the line back to its start, and what comes
// next overwrites it character by character, the rest of the old line
// staying; a CR LF pair and a lone LF end the line and stay as they are. So
// the text holds each line's last state. The output, in the ANSI code page,
// may come in pieces split anywhere: a CR at a piece's end waits for the next
// byte, a character for its last bytes, and only whole characters are
// converted. A character cut short by a line end or by the end of the output
// becomes a '?', the default character of every ANSI code page: left as it
// was, a lead byte would take the CR that follows as its second byte.
class ConsoleText {
public:
    // Puts the output behind the zero-terminated text already in `area`,
    // which takes up to kUtf8PerAnsiByte bytes for each byte of output
    // (conversion/whole_characters.h). `utf8`: the ANSI code page is UTF-8.
    ConsoleText(char* area, std::size_t areaSize, bool utf8);

    // The next piece of output, which holds no zero byte.
    void Take(const char* piece, std::size_t length);
    // The output has ended: nothing more is held back.
    void End();

    std::size_t Length() const { return length_; }
    // Where the line that further output goes to starts: the text before it
    // never changes again.
    std::size_t LineStart() const { return lineStart_; }
    // The first byte changed or added since the last MarkSeen, Length() if
    // none was.
    std::size_t ChangedFrom() const { return changedFrom_; }
    void MarkSeen() { changedFrom_ = length_; }

private:
    void TakeCharacters(const char* bytes, std::size_t length);
    void EndLine(const char* lineEnd, std::size_t length);
    void CutCharacter();
    std::size_t Put(std::size_t at, std::size_t replaced, const char* bytes, std::size_t length);

    char* area_;
    std::size_t areaSize_;
    bool utf8_;  // of the output; the area is UTF-8 always
    std::size_t length_;
    std::size_t lineStart_;
    std::size_t cursor_;  // where the next character goes, in the last line
    std::size_t changedFrom_;
    bool carriageReturn_ = false;  // a CR came last: what follows says which
    char partial_[4];              // the first bytes of a character
    std::size_t partialLength_ = 0;
};
