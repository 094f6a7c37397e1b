package org.vetsi;

/**
 * A value beyond the range of its format, in reading, storing or the arithmetic (the library's
 * EOverflow, "Floating point overflow").
 */
public class OverflowException extends ArithmeticException {
  private static final long serialVersionUID = 1L;

  /** The failing item's index in a bulk call, from 0; -1 outside one. */
  private final int index;

  /**
   * An exception with the library's message.
   *
   * @param message the library's text for the error
   */
  public OverflowException(String message) {
    this(message, -1);
  }

  /**
   * An exception with the library's message, for an item of a bulk call.
   *
   * @param message the library's text for the error
   * @param index the item's index in a bulk call, from 0, or -1
   */
  public OverflowException(String message, int index) {
    super(message);
    this.index = index;
  }

  /**
   * The failing item in a bulk call.
   *
   * @return its index from 0, or -1 outside a bulk call
   */
  public int getIndex() {
    return index;
  }
}
