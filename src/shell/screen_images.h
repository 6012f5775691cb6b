// The two stored backgrounds: PPSCREEN.DAT into image slot 1, MENUSCRN.DAT into slot 4.
#pragma once

// Reads both images into the store; a file that cannot be opened or read stops the run with
// its run-time error. A file shorter than an image fills only the bytes it has.
void LoadScreenImages();
