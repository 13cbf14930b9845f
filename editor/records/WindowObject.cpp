#include "WindowObject.h"
#include "Main.h"

WindowObject::WindowObject() {
    // The creator stores the object under creation just before it creates
    // the window; a new object starts that over.
    if (Main* main = MainObject()) main->Creating = nullptr;
}
