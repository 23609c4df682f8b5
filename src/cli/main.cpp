// vornikel-cli: the batch converter, the command-line core's run with the engine's own documents.
#include "command_line.h"

int main(int argc, char** argv) { return vornikel::cli::RunCommandLine(argc, argv, vornikel::cli::Program::kCli); }
