// The start-up build of every screen object, and its undoing at exit.
#pragma once

// Clears the flags, creates the image store and loads the two backgrounds, clears the screen
// with the cursor hidden, and builds the status line, the menu and every form object.
void InitAll();

// Frees the image store and destroys every object InitAll built, in the fixed order.
void DisposeAll();
