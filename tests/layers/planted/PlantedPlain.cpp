// Plain code for the layer check's self-test, in a library whose link brings Qt in from afar.
int PlantedPlainValue() {
    return 42;
}
