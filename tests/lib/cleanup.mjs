// Collects tear-down steps as resources are made and runs them in reverse, each even if another fails.
export class CleanupStack {
  #steps = [];

  add(step) {
    this.#steps.push(step);
    return step;
  }

  async run() {
    const errors = [];
    while (this.#steps.length) {
      const step = this.#steps.pop();
      try {
        await step();
      } catch (error) {
        errors.push(error);
      }
    }
    if (errors.length) throw new AggregateError(errors, `clean-up failed: ${errors.map((e) => e.message).join('; ')}`);
  }
}
