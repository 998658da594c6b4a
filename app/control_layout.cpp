#include "app/control_layout.h"

ControlBox FitControl(ControlBox designed, Anchor anchor, ClientSize designedSize, ClientSize size)
{
    int wider = size.width > designedSize.width ? size.width - designedSize.width : 0;
    int taller = size.height > designedSize.height ? size.height - designedSize.height : 0;

    ControlBox box = designed;
    switch (anchor) {
    case Anchor::Widens:
        box.right += wider;
        break;
    case Anchor::FollowsRight:
        box.left += wider;
        box.right += wider;
        break;
    case Anchor::Fills:
        box.right += wider;
        box.bottom += taller;
        break;
    }
    return box;
}
