// Links every object of the services library whole, without Qt Widgets: a
// service that reaches for a widget makes this program fail to link.
int main() { return 0; }
