#pragma once

// The first icon in the exe: the one Explorer shows for it.
#define IDI_PROGRAM 1

#define IDD_MAIN 101

#define IDC_GO 1001
#define IDC_QUIT 1002
#define IDC_SOURCE 1011
#define IDC_DEST 1012
#define IDC_LOG 1013
#define IDC_RECORDINGS 1014
#define IDC_TYPE 1021
#define IDC_PROGRESS 1031
#define IDC_BROWSE_SOURCE 1111
#define IDC_BROWSE_DEST 1121

// The list of recordings' context menu.
#define IDM_COPY_REPORT 1201
