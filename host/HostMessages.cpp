// Texts of the program's message table.
#include "HostMessages.h"

// This table pairs the program's message ids with the texts shown for them, one row per id, in
// rising order of id. The ids have gaps, so an id can't serve as an index into the array.
const HostMessage kHostMessages[] = {
    {8002, " "},
    {8004, "Program initialization failure!"},
    {8006, "Window initialization failure!"},
    {8008, "System failed to create thread!"},
    {8010, "System failed to terminate thread!"},
    {8012, "Failed to find application window data!"},
    {8014, "Memory allocation error!"},
    {8015, "Memory deallocation error!"},
    {8512, "Available memory below warning level!"},
    {8514, "Failed to initialize Tarnwell Help."},
    {8516, "Continue without online help?"},
    {8518, "Failed to display help panel."},
    {8808, "Directory contains files!"},
    {8810, "Delete all files in this directory?"},
    {8811, "Delete all files in this directory branch?"},
    {8812, "Directory contains subdirectories and files!"},
    {8814, "Delete this entire subdirectory branch?"},
    {8816, "Directory does not exist."},
    {8818, "Create it?"},
    {8830, "Program is inoperable."},
    {8832, "Program operation impaired and questionable."},
    {8834, "Clearing semaphore."},
};
// The row count follows the array, so a new row needs no other change; the header declares the
// array without a size, so only this file can compute it.
const ULONG kHostMessageCount = sizeof kHostMessages / sizeof kHostMessages[0];
