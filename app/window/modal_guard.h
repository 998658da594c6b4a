#pragma once

// Counts the notices and file pickers of ours that are up. Their message
// loops still hand the dialog whatever arrives; while any is up, a Go, a
// Quit, a picker or a close does nothing.
class ModalUp {
public:
    ModalUp() { ++Depth(); }
    ~ModalUp() { --Depth(); }
    ModalUp(const ModalUp&) = delete;
    ModalUp& operator=(const ModalUp&) = delete;

    static bool Any() { return Depth() > 0; }

private:
    static int& Depth()
    {
        static int depth = 0;
        return depth;
    }
};
