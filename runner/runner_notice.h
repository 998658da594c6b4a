#pragma once

// How the runner tells the user what went wrong. The program shows a message
// box with no owner; the runner's tests record the text instead.
void ShowRunnerNotice(const char* message);
