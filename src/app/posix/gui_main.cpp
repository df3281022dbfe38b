// lansong: the desktop window.
#include "views/qt/desktop_app.h"

int main(int argc, char** argv) {
    return lansong::qt::runDesktop(argc, argv);
}
