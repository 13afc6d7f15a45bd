#pragma once
// A page may make sound only after a gesture of its listener (a click, a key). Until this is
// called the page's mixer holds everything where it stands; then the audio context starts, or,
// while the browser keeps it suspended, the mixer runs on a silent clock. Main thread.
void allowSound();
