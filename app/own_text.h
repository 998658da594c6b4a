#pragma once

// Marks the texts the program itself puts into the Source and Destination
// fields: the EN_CHANGE each causes, sent while one of these lives, is not
// the user's typing.
class OwnText {
public:
    OwnText() { ++Depth(); }
    ~OwnText() { --Depth(); }
    OwnText(const OwnText&) = delete;
    OwnText& operator=(const OwnText&) = delete;

    static bool BeingSet() { return Depth() > 0; }

private:
    static int& Depth()
    {
        static int depth = 0;
        return depth;
    }
};
