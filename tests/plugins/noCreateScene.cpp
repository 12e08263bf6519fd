// A library that matches the plug-in pattern and loads, but exports no CreateScene.
extern "C" __attribute__((visibility("default"))) int FerroluxTestNothingHere() { return 42; }
