#include "editor/records/WindowObject.h"
#include "editor/records/Main.h"

WindowObject::WindowObject() {
    // The creator stores the object under creation just before it creates
    // the window; a new object starts that over.
    if (Main* main = MainObject()) main->Creating = nullptr;
}
