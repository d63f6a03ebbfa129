// Ids of the dialog that exists only to exercise the autopilot.
#pragma once

#define IDC_HARNESS_NAME 101
#define IDC_HARNESS_ECHOON 102
#define IDC_HARNESS_ECHO 103
#define IDC_HARNESS_SHOWN 104
#define IDC_HARNESS_COLOUR 105
#define IDC_HARNESS_FILES 106
#define IDC_HARNESS_CHOSEN 107
#define IDC_HARNESS_ASK 108
#define IDC_HARNESS_MODE1 109
#define IDC_HARNESS_MODE2 110

// The name field takes this many characters from the keyboard.
#define HARNESS_NAME_LIMIT 8
