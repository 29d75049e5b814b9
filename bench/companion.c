/* The benchmark's companion program: stands where the label tool starts its companion and does
 * nothing, so that both the tool and the floor program pay only for starting it. */
int main(void) { return 0; }
